#pragma once
// The model's manager of a class id in a document, as the type asked for; null without a
// document or a manager of that kind.
//
//     auto* links = GTModelManager<IGTLinkManager>(document, kGTClassLinkManager);

#include "kernel/QNKernel.h"
#include "model/GTDocument.h"

template <class TManager>
TManager* GTModelManager(CGTDocument* document, nb_ClassID id)
{
    CQNKernel* kernel = document ? document->GetKernel() : nullptr;
    auto* objects = kernel ? kernel->GetObjectManager() : nullptr;
    return objects ? dynamic_cast<TManager*>(objects->GetManagerObject(id)) : nullptr;
}
