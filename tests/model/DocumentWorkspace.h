/*
 * Builds a complete document in memory and drives it through edits, scheduling and serialization,
 * so that its state can be compared as text. The constructor must finish first, since the manager
 * lookups go through the kernel of the content it creates. A typical path is AddChain, then
 * RunCriticalPath to bring slacks up to date, then Picture; the bytes from Save can go to Load in
 * another workspace, whose Picture should then match.
 */
#pragma once
// A workspace document made the way the shell makes one, with helpers to reach its managers,
// a text picture of its whole schedule for round-trip comparisons, and file bytes in memory.

#include "kernel/QNArch.h"
#include "kernel/QNMemoryFile.h"
#include "kernel/QNNumber.h"
#include "kernel/QNStateUndoManager.h"
#include "kernel/QNUpdateBracket.h"
#include "model/GTCalendarUnits.h"
#include "model/GTClassID.h"
#include "model/GTCriticalPath.h"
#include "model/GTDocument.h"
#include "model/GTLinkManager.h"
#include "model/GTModelKernel.h"
#include "model/GTProject.h"
#include "model/GTProjectManager.h"
#include "model/GTTask.h"
#include "model/GTTaskManager.h"
#include "tests/support/TestApplicationSettings.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct DocumentWorkspace {
    std::unique_ptr<CGTDocument> doc;

    explicit DocumentWorkspace(IGTApplicationSettings& settings, IGTDocumentViews* views = nullptr)
    {
        auto controller = std::make_unique<CGTDocumentController>();
        // The raw pointer is taken before the move because the controller is needed again once the
        // document owns it: SetDocument can run only after the document has been constructed.
        CGTDocumentController* observed = controller.get();
        doc = std::make_unique<CGTDocument>(std::move(controller), settings);
        observed->SetDocument(doc.get());
        // Set before CreateContent, so the views are already in place while the content is made.
        doc->SetViews(views);
        doc->CreateContent();
    }

    CQNKernel& kernel() { return *doc->GetKernel(); }
    template <class T>
    T& Manager(nb_ClassID id)
    {
        // T must be the class that the kernel holds under this id. A mismatch makes the pointer
        // cast null, and the result is dereferenced unchecked.
        return *dynamic_cast<T*>(kernel().GetObjectManager()->GetManagerObject(id));
    }
    CGTProjectManager& projects() { return Manager<CGTProjectManager>(kGTClassProjectManager); }
    CGTTaskManager& tasks() { return Manager<CGTTaskManager>(kGTClassTaskManager); }
    CGTLinkManager& links() { return Manager<CGTLinkManager>(kGTClassLinkManager); }

    // Three tasks of one working day each under the first project, linked finish to start.
    std::vector<IGTTask*> AddChain(const std::vector<std::u16string>& names)
    {
        CGTProject* project = projects().CreateProject();
        std::vector<IGTTask*> out;
        {
            // The inner block ends this update before any link is added, so the links are made
            // between tasks whose insertion is already complete.
            CQNUpdateBracket<CQNKernel> update(kernel());
            for (const auto& name : names) {
                IGTTask* task = project->GetSummary()->InsertChild(-1);
                task->SetName(name);
                task->SetDuration(1.0 / 3.0, GTDurationDays);
                out.push_back(task);
            }
        }
        // Starts at the second task, so n names give n - 1 links, and an empty or single-name list
        // gives none. For A, B, C the links are A>B and B>C.
        for (std::size_t i = 1; i < out.size(); ++i)
            links().AddLink(out[i - 1], out[i], GTLinkFinishStart, 0.0, GTDurationDays, false);
        return out;
    }

    // Early and late dates and slacks of every task, in one update as an edit would hold.
    bool RunCriticalPath()
    {
        // Declared first and so destroyed last: the update stays open until the results and the
        // path object are gone.
        CQNUpdateBracket<CQNKernel> update(kernel());
        CGTCriticalPath path(kernel());
        CGTCriticalPathResultsT<CGTTaskManager> results(tasks());
        return path.Run(results);
    }

    // Every task (summaries too) with its dates and slacks, then every link, in model order.
    std::string Picture()
    {
        std::string out;
        for (IteratorT<IGTTask> it = tasks().GetTasks(false); !it.IsEnd(); it.Next()) {
            const IGTTask* t = it.GetCurrent();
            const std::u16string name = t->GetName();
            // Each UTF-16 unit is narrowed to one char, so only ASCII names keep their exact text
            // here.
            out += std::string(name.begin(), name.end()) + " " + qn::FormatDouble(t->GetDesignStart()) + ".." +
                   qn::FormatDouble(t->GetDesignFinish()) + " d" + qn::FormatDouble(t->GetDesignDuration()) + " es" +
                   qn::FormatDouble(t->GetEarlyStart()) + " ls" + qn::FormatDouble(t->GetLateStart()) + " ss" +
                   qn::FormatDouble(t->GetStartSlack()) + " fs" + qn::FormatDouble(t->GetFinishSlack()) + "\n";
        }
        for (IteratorT<IGTLink> it = links().GetLinks(); !it.IsEnd(); it.Next()) {
            const IGTLink* l = it.GetCurrent();
            const std::u16string from = l->GetFrom()->GetName();
            const std::u16string to = l->GetTo()->GetName();
            out += "link " + std::string(from.begin(), from.end()) + ">" + std::string(to.begin(), to.end()) + " t" +
                   std::to_string(l->GetType()) + " lag" + qn::FormatDouble(l->GetLag()) + "\n";
        }
        return out;
    }

    std::vector<std::uint8_t> Save()
    {
        std::unique_ptr<CQNMemoryFile> file = CreateQNMemoryFile(4096, 4096);
        CQNArch archive(*file, false);
        const bool ok = doc->SerializeDocument(archive);
        // Flushed before the buffer is read, so bytes still held by the archive reach the file.
        archive.Flush();
        if (!ok)
            return {};
        const std::uint8_t* data = file->GetBuffer();
        // The length is the archive's position, not the buffer's capacity. The bytes are copied
        // because the file is released on return.
        return std::vector<std::uint8_t>(data, data + archive.Tell());
    }

    bool Load(const std::vector<std::uint8_t>& bytes, std::size_t size = SIZE_MAX)
    {
        // A size below the byte count presents a truncated file: 10 of 100 bytes gives the archive
        // 10. The default is clamped to the whole vector.
        CQNArch archive(bytes.data(), std::min(size, bytes.size()), true);
        return doc->SerializeDocument(archive);
    }
};
