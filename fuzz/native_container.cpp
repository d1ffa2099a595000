// The native container over arbitrary bytes, with three items that use every kind of counted
// read: a list of variants (30), a list of named records (60) and a block-framed list of
// numbers (90). Whatever the input: no out-of-bounds access, no huge allocation, and a load
// that succeeds stores again into a form that loads back to the same bytes.
#include "kernel/QNArch.h"
#include "kernel/QNMemoryFile.h"
#include "kernel/QNSerializationManager.h"
#include "kernel/QNVariant.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Each item has one Serialize for both directions, which asks the archive whether it is storing
// and handles the fields in the same order either way. A Document registers the three items with
// its manager, and Store and Load wrap an archive round that manager. The entry point loads the
// input into one document, stores it, loads the result into a second and stores that. The two
// stored forms are compared with each other, not with the input.
class VariantListItem : public IQNSerializationItem {
public:
    uint32_t GetItemID() const override { return 30; }
    void Serialize(CQNArch& a) override
    {
        if (a.IsStoring()) {
            a.WriteUInt(static_cast<uint32_t>(values.size()));
            for (CQNVariant& v : values)
                v.Serialize(a);
            return;
        }
        uint32_t count = 0;
        if (!a.ReadCount(count, 4)) // a variant takes at least its kind
            return;
        values.assign(count, CQNVariant());
        for (CQNVariant& v : values) {
            v.Serialize(a);
            // Stopping at the first failure spares a pass over the rest of a long list; the values
            // not reached stay default.
            if (a.IsFailed())
                return;
        }
    }
    std::vector<CQNVariant> values;
};

struct Record {
    uint32_t id = 0;
    double start = 0;
    bool done = false;
    std::u16string name;
    std::string tag;
};

class RecordListItem : public IQNSerializationItem {
public:
    uint32_t GetItemID() const override { return 60; }
    void Serialize(CQNArch& a) override
    {
        if (a.IsStoring()) {
            a.WriteUInt(static_cast<uint32_t>(records.size()));
            for (const Record& r : records) {
                a.WriteUInt(r.id).WriteDouble(r.start).WriteBool(r.done);
                a.WriteWString(r.name);
                a.WriteString(r.tag);
            }
            return;
        }
        uint32_t count = 0;
        // A record is taken to need at least 21 bytes: 4 for id, 8 for start, 1 for done and 4 for
        // each string. A new field needs its minimum added here, besides its write and its read.
        if (!a.ReadCount(count, 4 + 8 + 1 + 4 + 4))
            return;
        records.assign(count, Record());
        for (Record& r : records) {
            a.ReadUInt(r.id).ReadDouble(r.start).ReadBool(r.done);
            a.ReadWString(r.name);
            a.ReadString(r.tag);
            if (a.IsFailed())
                return;
        }
    }
    std::vector<Record> records;
};

class BlockItem : public IQNSerializationItem {
public:
    uint32_t GetItemID() const override { return 90; }
    void Serialize(CQNArch& a) override
    {
        if (a.IsStoring()) {
            a.BeginBlock(120);
            a.WriteUInt(static_cast<uint32_t>(numbers.size()));
            for (uint32_t n : numbers)
                a.WriteUInt(n);
            a.EndBlock();
            a.FinishBlocks();
            return;
        }
        if (!a.BeginBlock(120)) {
            a.SetFailure(EQNArchFailure::BadValue);
            return;
        }
        uint32_t count = 0;
        if (!a.ReadCount(count, 4))
            return;
        try {
            // The count is widened before multiplying: 1073741824 numbers make 4294967296 bytes,
            // which would wrap to 0 in 32 bits. The check has to precede the assign, which
            // allocates by this count.
            a.CheckBlockRead(int64_t(count) * 4);
        } catch (const CQNBlockReadError&) {
            return;
        }
        numbers.assign(count, 0);
        for (uint32_t& n : numbers)
            a.ReadUInt(n);
        a.EndBlock();
    }
    std::vector<uint32_t> numbers;
};

struct Document {
    Document()
    {
        // The body runs once all four members are built, so items declared below the manager can
        // be registered here.
        manager.SetVersion(10);
        manager.AddItem(variants);
        manager.AddItem(records);
        manager.AddItem(block);
    }
    CQNSerializationManager manager;
    VariantListItem variants;
    RecordListItem records;
    BlockItem block;
};

std::vector<uint8_t> Store(Document& doc)
{
    auto file = CreateQNMemoryFile(0, 256);
    CQNArch archive(*file, false);
    if (!doc.manager.Serialize(archive))
        std::abort();
    // The copy ends at the file position, so it holds what was written and not the spare room of
    // the buffer.
    return std::vector<uint8_t>(file->GetBuffer(), file->GetBuffer() + file->Tell());
}

bool Load(Document& doc, const uint8_t* data, size_t size)
{
    CQNArch archive(static_cast<const void*>(data), size, true);
    const bool ok = doc.manager.Serialize(archive);
    if (ok == archive.IsFailed())
        std::abort(); // success and failure must agree
    return ok;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Document first;
    if (!Load(first, data, size))
        return 0;
    const std::vector<uint8_t> stored = Store(first);
    Document second;
    // These bytes came from Store, so a refusal is an error here, while a refusal of the raw input
    // just ends the run.
    if (!Load(second, stored.data(), stored.size()))
        std::abort();
    if (Store(second) != stored)
        std::abort();
    return 0;
}
