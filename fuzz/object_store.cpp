// The native container with the kernel object store (item 30) over arbitrary bytes, read into
// a small model kernel of nodes with references, marks and the property object. Whatever the
// input: no out-of-bounds access, no huge allocation, a refused load leaves no load open and
// nothing queued or remapped, and a load that succeeds stores into a form that loads back and
// stores to the same bytes.
#include "tests/support/NodeModel.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

void CheckClosed(qn::test::NodeModel& model)
{
    Check(model.kernel->GetUpdateCount() == 0);
    Check(!model.objects().IsLoading() && !model.objects().IsRecordingIDs());
    Check(model.objects().GetIDRemap().empty());
    Check(model.objects().GetQueuedRefCount() == 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qn::test::NodeModel first;
    const bool loaded = first.Load(std::vector<std::uint8_t>(data, data + size));
    CheckClosed(first);
    // A failure in a later item leaves what item 30 read (the caller throws the document away).
    if (!loaded)
        return 0;
    // Every reference that is set points at a live node under that node's id.
    for (qn::test::Node* node : first.Nodes()) {
        const auto check = [](const CQNObjectPtrT<qn::test::Node>& ref) {
            Check(ref.IsNone() ? ref.GetID() == -1 : ref.Get()->IsAlive() && ref.GetID() == ref.Get()->GetID());
        };
        check(node->Fields().next);
        for (const auto& link : node->Fields().links)
            check(link);
    }
    const std::vector<std::uint8_t> stored = first.Save();
    Check(!stored.empty());
    qn::test::NodeModel second;
    Check(second.Load(stored));
    CheckClosed(second);
    Check(second.Save() == stored);
    return 0;
}
