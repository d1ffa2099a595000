#pragma once
// A project-model kernel made by CreateProjectKernel, with a listener that keeps the ids of
// the delivered events, an outline of every project for whole-state comparisons, and store
// and load through the object store.

#include "kernel/QNArch.h"
#include "kernel/QNMemoryFile.h"
#include "kernel/QNStateUndoManager.h"
#include "kernel/QNUpdateBracket.h"
#include "model/GTCalendarManagerMS.h"
#include "model/GTEventManager.h"
#include "model/GTModelKernel.h"
#include "model/GTProjectManager.h"
#include "model/GTTaskManager.h"
#include "model/GTTreeItemManager.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct ModelEventLog : CQNEventListener {
    std::vector<std::int32_t> ids;
    int OnEvent(CQNEventT<CQNEventEnum>* event) override
    {
        ids.push_back(event->GetID());
        return 0;
    }
    int Count(std::int32_t id) const
    {
        int n = 0;
        for (std::int32_t i : ids)
            n += i == id;
        return n;
    }
};

inline std::string Narrow(const std::u16string& text)
{
    return std::string(text.begin(), text.end());
}

struct ModelKernel {
    CQNStateUndoManager undo;
    std::unique_ptr<CQNKernel> kernel;
    ModelEventLog log;    // the model's listeners' view
    ModelEventLog second; // the views' (clones, the renumbering included)

    ModelKernel()
    {
        kernel = CreateProjectKernel(&undo);
        kernel->GetKernelEventManager()->AddListener(&log);
        kernel->GetSecondEventManager()->AddListener(&second);
    }
    ~ModelKernel() { kernel.reset(); }

    CQNObjectManager_RTTITyped& objects() { return *kernel->GetObjectManager(); }
    template <class T>
    T& Manager(nb_ClassID id)
    {
        return *dynamic_cast<T*>(objects().GetManagerObject(id));
    }
    CGTProjectManager& projects() { return Manager<CGTProjectManager>(kGTClassProjectManager); }
    CGTTaskManager& tasks() { return Manager<CGTTaskManager>(kGTClassTaskManager); }
    CGTCalendarManagerMS& calendars() { return Manager<CGTCalendarManagerMS>(kGTClassCalendarManagerMS); }

    // A task under parent (the summary task when null) with a name.
    static CGTTask* Add(CGTTask* parent, const char16_t* name, std::int32_t position = -1)
    {
        auto* task = static_cast<CGTTask*>(parent->InsertChild(position));
        if (task)
            task->SetName(name);
        return task;
    }

    // "Name(row)" of every item depth first, children in braces, milestones marked with *.
    static std::string Outline(const CGTProject& project)
    {
        std::string out = Narrow(project.GetName()) + ":";
        const CGTTreeItem* root = project.GetTree() ? project.GetTree()->GetRoot() : nullptr;
        if (root)
            AppendChildren(*root, out);
        return out;
    }
    std::string Outline()
    {
        std::string out;
        for (auto it = projects().GetProjects(); !it.IsEnd(); it.Next())
            out += Outline(*static_cast<CGTProject*>(it.GetCurrent())) + " ";
        return out;
    }

    std::vector<std::uint8_t> Store()
    {
        auto file = CreateQNMemoryFile(0, 4096);
        CQNArch out(*file, false);
        if (!objects().SerializeObjects(out))
            return {};
        return std::vector<std::uint8_t>(file->GetBuffer(), file->GetBuffer() + file->Tell());
    }
    // False when the object store refuses the data (the archive failed).
    bool Load(const std::vector<std::uint8_t>& bytes)
    {
        CQNArch in(static_cast<const void*>(bytes.data()), bytes.size(), true);
        const bool ok = objects().SerializeObjects(in) && !in.IsFailed();
        objects().GetIDRemap().clear();
        return ok;
    }

private:
    static void AppendChildren(const CGTTreeItem& item, std::string& out)
    {
        // Recursion is fine for the small trees of the tests.
        out += "{";
        for (std::int32_t i = 0; i < item.GetChildCount(); ++i) {
            const CGTTreeItem* child = item.GetChildItem(i);
            auto* task = dynamic_cast<CGTTask*>(child->GetObject());
            if (i)
                out += " ";
            out += (task ? Narrow(task->GetName()) : "?") + (task && task->IsMilestone() ? "*" : "") + "("
                   + std::to_string(child->GetTreePos()) + ")";
            if (child->GetChildCount())
                AppendChildren(*child, out);
        }
        out += "}";
    }
};
