#pragma once
// What the grid kernel and the draw kernel are built of alike: an object table that makes
// every object by class record and files it by id (format version 2), the context every
// object holds, and the state-undo manager the objects record into (the owner's, normally the
// document's, or one of the kernel's own).
//
// Set-up: objects register with the undo manager only inside an update, so the constructor
// opens one; the kernel's Init registers its top manager and calls FinishSetUp, which fills
// the default style inside the top manager's update, closes the constructor's update and
// clears the undo history (setting up is never undone).
//
// Destruction: a kernel whose Init never ran cancels the constructor's update (what it made
// goes with it); then the table (it deletes every object), the context, and the undo manager
// when the kernel made it.

#include "framework/QNStyle.h"
#include "kernel/QNObjectManager.h"
#include "kernel/QNStateUndoManager.h"

#include <cstdint>
#include <memory>

// Makes the default style's attributes 1 to lastId in id order: colours (of the colour class,
// valued by colorOf, the kernel's default colours) and variants (of the variant class). A
// variant of 0 is left empty (kind 0), which reads as 0.
inline void QNFillDefaultStyle(IQNStyle& style, std::int32_t lastId, TM_COLOR (*colorOf)(std::int32_t),
                               const ClassID* colorClass, const ClassID* variantClass)
{
    enum class Kind { Color, Double, UInt, String };
    struct Attrib {
        std::int32_t id;
        Kind kind;
        double number; // the value of Double and UInt
    };
    static constexpr Attrib kAttribs[] = {
        {QND_ATTR_LINE_COLOR, Kind::Color, 0},
        {QND_ATTR_SELECT_COLOR, Kind::Color, 0},
        {QND_ATTR_LINE_WIDTH, Kind::Double, 1.0},
        {QND_ATTR_LINE_STYLE, Kind::UInt, 1},
        {QND_ATTR_FILL_COLOR, Kind::Color, 0},
        {QND_ATTR_FILL_BACK_COLOR, Kind::Color, 0},
        {QND_ATTR_FILL_KIND, Kind::UInt, 1},
        {QND_ATTR_SHADOW_COLOR, Kind::Color, 0},
        {QND_ATTR_SHADOW_BACK_COLOR, Kind::Color, 0},
        {QND_ATTR_SHADOW_FILL_KIND, Kind::UInt, 1},
        {QND_ATTR_SHADOW_OFFSET, Kind::Double, 0.0},
        {QND_ATTR_SHADOW_ANGLE, Kind::Double, 1.57},
        {QND_ATTR_FONT_FACE, Kind::String, 0},
        {QND_ATTR_FONT_SIZE, Kind::UInt, 8},
        {QND_ATTR_FONT_STYLE, Kind::UInt, 0},
        {QND_ATTR_FONT_UNIT, Kind::UInt, 3},
        {QND_ATTR_TEXT_FLAGS, Kind::UInt, 0},
        {QND_ATTR_TEXT_COLOR, Kind::Color, 0},
        {QND_ATTR_FLAGS, Kind::UInt, 0},
        {QND_ATTR_ARROW_START, Kind::UInt, 0},
        {QND_ATTR_ARROW_END, Kind::UInt, 0},
    };
    for (const Attrib& a : kAttribs) {
        if (a.id > lastId)
            break;
        if (a.kind == Kind::Color) {
            if (auto* attrib = dynamic_cast<IQNStyleAttribColor*>(style.CreateAttrib(a.id, colorClass)))
                attrib->Set(colorOf(a.id));
            continue;
        }
        auto* attrib = dynamic_cast<IQNStyleAttribVariant*>(style.CreateAttrib(a.id, variantClass));
        if (!attrib)
            continue;
        if (a.kind == Kind::Double)
            attrib->SetDouble(a.number);
        else if (a.kind == Kind::UInt)
            attrib->SetUInt(static_cast<std::uint32_t>(a.number));
        else
            attrib->SetString(u"Arial");
    }
}

template <class TContext>
class TQNObjectKernel {
public:
    static constexpr std::int32_t kFormatVersion = 2;

    TQNObjectKernel(const TQNObjectKernel&) = delete;
    TQNObjectKernel& operator=(const TQNObjectKernel&) = delete;
    virtual ~TQNObjectKernel()
    {
        if (!m_initDone)
            m_undo->CancelUpdate(); // the constructor's update: what it made goes with it
        m_table.reset();
        m_context.reset();
        m_ownUndo.reset();
    }

    TContext& GetContext() const { return *m_context; }
    CQNObjectManager_RTTIObject& GetObjectManager() const { return *m_table; }
    CQNStateUndoManager& GetUndoManager() const { return *m_undo; }
    bool HostSuppliesUndo() const { return m_ownUndo == nullptr; }

protected:
    explicit TQNObjectKernel(CQNStateUndoManager* undo)
    {
        if (!undo) {
            m_ownUndo = std::make_unique<CQNStateUndoManager>();
            undo = m_ownUndo.get();
        }
        m_undo = undo;
        m_context = std::make_unique<TContext>();
        m_context->SetUndoManager(undo);
        m_table = std::make_unique<CQNObjectManager_RTTIObject>();
        m_table->SetContext(m_context.get());
        m_table->SetFormatVersion(kFormatVersion);
        // Closed by FinishSetUp, so everything made while the kernel is set up is tracked.
        m_undo->BeginUpdate();
    }

    // The default style's attributes (called by FinishSetUp).
    virtual void FillDefaultStyle() = 0;

    // The end of Init, after the top manager (null: none) was registered.
    template <class Manager>
    void FinishSetUp(Manager* manager)
    {
        m_initDone = true;
        if (manager)
            manager->BeginUpdate();
        FillDefaultStyle();
        if (manager)
            manager->EndUpdate();
        m_undo->EndUpdate();
        // A kernel set up inside an edit (the view of a project that edit added) belongs to
        // that edit's undo step; clearing would throw away the user's earlier steps too.
        if (m_undo->GetUpdateCount() == 0)
            m_undo->ClearAll();
    }

    // The manager object of the class, or null.
    template <class Manager>
    Manager* GetManager() const
    {
        return dynamic_cast<Manager*>(m_table->GetManagerObject(Manager::StaticClassID()));
    }

    std::unique_ptr<CQNStateUndoManager> m_ownUndo;
    CQNStateUndoManager* m_undo = nullptr;
    std::unique_ptr<TContext> m_context;
    std::unique_ptr<CQNObjectManager_RTTIObject> m_table;
    bool m_initDone = false;
};
