/*
 * Sets up a kernel for a project model and takes in what older files stored differently. Managers
 * are registered first and the property defaults follow, because the property object is reached
 * through the object manager. During loading, stored class ids are translated, the id lists of
 * formats 0 and 1 are skipped, and the unit settings of formats 0 to 9 overwrite the defaults. The
 * two archive readers take the stored version as -1 when there is no object manager, and then read
 * nothing.
 */
#include "model/GTModelKernel.h"

#include "kernel/QNArch.h"
#include "kernel/QNKernelProperty.h"
#include "kernel/QNStateUndoManager.h"
#include "kernel/QNUpdateBracket.h"
#include "model/GTAssignmentManager.h"
#include "model/GTCalendarManagerMS.h"
#include "model/GTDependencyManager.h"
#include "model/GTEventManager.h"
#include "model/GTKernelClassIDDecoder.h"
#include "model/GTLinkManager.h"
#include "model/GTOldKernelProp.h"
#include "model/GTProjectManager.h"
#include "model/GTResourceManager.h"
#include "model/GTTaskManager.h"

#include <cmath>

std::unique_ptr<CQNKernel> CreateProjectKernel(CQNStateUndoManager* undoManager)
{
    auto kernel = std::make_unique<CQNKernel>(undoManager);
    kernel->SetContext(std::make_unique<CQNKernelContext>(kernel.get()));
    CQNUpdateBracket<CQNKernel> update(*kernel);
    kernel->SetObjectManager(std::make_unique<CQNObjectManager_RTTITyped>());
    CQNObjectManager_RTTITyped& objects = *kernel->GetObjectManager();
    objects.SetFormatVersion(kGTModelFormatVersion);
    // The order of the managers is their order of registration in every workspace.
    objects.RegisterManagerClass(kGTClassEventManager, &MakeModelObject<CGTEventManager>);
    objects.RegisterManagerClass(kGTClassLinkManager, &MakeModelObject<CGTLinkManager>);
    objects.RegisterManagerClass(kGTClassDependencyManager, &MakeModelObject<CGTDependencyManager>);
    objects.RegisterManagerClass(kGTClassTaskManager, &MakeModelObject<CGTTaskManager>);
    objects.RegisterManagerClass(kGTClassProjectManager, &MakeModelObject<CGTProjectManager>);
    objects.RegisterManagerClass(kGTClassResourceManager, &MakeModelObject<CGTResourceManager>);
    objects.RegisterManagerClass(kGTClassAssignmentManager, &MakeModelObject<CGTAssignmentManager>);
    objects.RegisterManagerClass(kGTClassCalendarManagerMS, &MakeModelObject<CGTCalendarManagerMS>);
    objects.RegisterManagerClass(kGTClassKernelProperty, &MakeModelObject<CQNKernelProperty>);
    objects.RegisterManagerClass(kGTClassOldKernelProp, &MakeModelObject<CGTOldKernelProp>);
    // The lookup goes through the object manager, so it has to come after the registration of
    // kGTClassKernelProperty above.
    if (CQNKernelProperty* props = GTGetKernelProperty(kernel.get())) {
        props->SetDouble(kGTPropNewDate, 100.0);
        props->SetBool(kGTPropOldFlag, false);
        // The units are integers here, but CGTOldKernelProp puts doubles under the same ids.
        // GTGetPropertyDouble answers a double for either.
        props->SetInt(kGTPropHoursPerDay, 8);
        props->SetInt(kGTPropHoursPerWeek, 40);
        props->SetInt(kGTPropDaysPerMonth, 20);
        props->SetString(kGTPropTaskName, u"Task");
        props->SetString(kGTPropProjectName, u"Project");
        props->SetString(kGTPropResourceName, u"Resource");
    }
    // Ended by hand instead of at scope exit, so that the update is closed before the undo history
    // is cleared.
    update.End();
    if (undoManager)
        undoManager->ClearAll();
    return kernel;
}

CQNKernelProperty* GTGetKernelProperty(CQNKernel* kernel)
{
    auto* objects = kernel ? kernel->GetObjectManager() : nullptr;
    return objects ? dynamic_cast<CQNKernelProperty*>(objects->GetManagerObject(kGTClassKernelProperty)) : nullptr;
}

std::optional<double> GTGetPropertyDouble(CQNKernel* kernel, std::int32_t id)
{
    const CQNKernelProperty* props = GTGetKernelProperty(kernel);
    // A missing property object and a missing id give the same empty result; the caller picks the
    // fallback, as CGTProject::Init does with 0.0.
    const CQNVariant* value = props ? props->GetValue(id) : nullptr;
    if (!value)
        return std::nullopt;
    return value->ToDouble();
}

bool GTIsLoading(CQNKernel* kernel)
{
    auto* objects = kernel ? kernel->GetObjectManager() : nullptr;
    return objects && objects->IsLoading();
}

void GTSkipOldManagerList(CQNArch& archive, CQNKernel* kernel)
{
    if (archive.IsStoring())
        return;
    auto* objects = kernel ? kernel->GetObjectManager() : nullptr;
    const std::int32_t version = objects ? objects->GetStoredFormatVersion() : -1;
    if (version < 0 || version > 1)
        return;
    // The archive has to end up just past the list, or the next reader would start inside it. A
    // count of 3 therefore means three ids read and dropped.
    std::uint32_t count = 0;
    if (!archive.ReadCount(count, 4))
        return;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::int32_t id = 0;
        archive.ReadInt(id);
    }
}

// Up to version 9 a stored id is an index into the table; from 10 on it is the class id itself.
// Stored 22 in a version 9 file gives 0x1025, the class of CGTOldKernelProp, while 1 gives -1
// because its slot has no class.
nb_ClassID CGTKernelClassIDDecoder::DecodeClassID(nb_ClassID stored, std::int32_t version) const
{
    if (version >= 10)
        return stored;
    static constexpr std::int32_t kTable[24] = {
        0,      -1,     0x1010, -1,     0x1012, 0x1013, 0x1005, 0x1006, 0x1003, 0x1014, 0x1011, 0x1004,
        0x1001, 0x1002, 0x1015, 0x1018, -1,     0x1007, 0x1008, 0x1009, 0x1016, 0x1017, 0x1025, 0x1021};
    // As an unsigned number a negative id becomes huge, so the one comparison with 24 rejects both
    // ends of the range.
    const auto index = static_cast<std::uint32_t>(stored);
    return nb_ClassID(index < 24 ? kTable[index] : -1);
}

void CGTOldKernelProp::Serialize(CQNArch& archive)
{
    if (archive.IsStoring())
        return;
    auto* objects = GetContext().GetObjectManager();
    const std::int32_t version = objects ? objects->GetStoredFormatVersion() : -1;
    if (version < 0 || version >= 10)
        return;
    bool flag = false;
    // Declared and read in the file's order: week, month, day. That is not the order of the
    // property ids, so swapping two reads would silently exchange units.
    double perWeek = 0, perMonth = 0, perDay = 0;
    archive.ReadBool(flag);
    archive.ReadDouble(perWeek);
    archive.ReadDouble(perMonth);
    archive.ReadDouble(perDay);
    if (archive.IsFailed())
        return;
    // Every duration in units divides by these.
    for (double v : {perWeek, perMonth, perDay})
        if (!(std::isfinite(v) && v > 0.0)) {
            // NaN, infinities, zero and negative numbers end here. With 40, 20 and 0 the third
            // value fails, and as the properties are written after the loop, none of the three is
            // changed.
            archive.SetFailure(EQNArchFailure::BadValue);
            return;
        }
    if (CQNKernelProperty* props = GTGetKernelProperty(GetKernel())) {
        props->SetBool(kGTPropOldFlag, flag);
        props->SetDouble(kGTPropHoursPerWeek, perWeek);
        props->SetDouble(kGTPropDaysPerMonth, perMonth);
        props->SetDouble(kGTPropHoursPerDay, perDay);
    }
}
