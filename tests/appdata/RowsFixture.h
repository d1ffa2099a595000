/*
 * Gives the row tests a document to work on and short ways to change it. The document receives a
 * pointer to RowViews and calls its RegisterItems, which creates the three row managers and keeps
 * their addresses; until that call the pointers are null. Tests then change the model through
 * RowWorkspace and read the rows through its views.
 */
#pragma once
// A workspace document whose view side is only the three row-data managers, registered the
// way the document's views register their items (inside content creation).

#include "appdata/GTProjectData.h"
#include "appdata/GTResourceData.h"
#include "appdata/GTTaskData.h"
#include "model/GTResourceManager.h"
#include "tests/model/DocumentWorkspace.h"

#include <memory>

struct RowViews : IGTDocumentViews {
    CGTTaskDataManager* tasks = nullptr;
    CGTResourceDataManager* resources = nullptr;
    CGTProjectDataManager* projects = nullptr;

    void RegisterItems(CGTDocument& document, CQNSerializationManager& manager) override
    {
        tasks = &RegisterTaskRows(*document.GetKernel(), manager);
        resources = &RegisterResourceRows(*document.GetKernel(), manager);
        projects = &RegisterProjectRows(*document.GetKernel(), manager);
    }
    // The new object starts with null manager pointers of its own and shares nothing with this
    // one.
    std::unique_ptr<IGTDocumentViews> CreateReaderViews() const override { return std::make_unique<RowViews>(); }
    void CancelInplaceEdits() override {}
    void RebuildAll() override {}
    void CreateProjectViews(std::int32_t) override {}
    bool DropProjectViews(std::int32_t) override { return true; }
};

struct RowWorkspace {
    // The order of these members matters: w is built from settings and the address of views, so
    // both must exist before it and be destroyed after it.
    qn::test::TestApplicationSettings settings;
    RowViews views;
    DocumentWorkspace w{settings, &views};

    CQNKernel& kernel() { return w.kernel(); }
    CGTResourceManager& resourceManager() { return w.Manager<CGTResourceManager>(kGTClassResourceManager); }
    CQNStateUndoManager& undo() { return *w.doc->GetStateUndoManager(); }

    IGTResource* AddResource(EGTResourceType type)
    {
        // The bracket closes when the function returns, so the caller gets the resource with the
        // update already ended.
        CQNUpdateBracket<CQNKernel> update(kernel());
        return resourceManager().AddResource(type, true);
    }
    // Runs f inside one kernel update (one undo step).
    template <class F>
    void Edit(F&& f)
    {
        CQNUpdateBracket<CQNKernel> update(kernel());
        f();
    }
};
