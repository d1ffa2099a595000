#pragma once
// The clipboard payloads of the views' own formats (tasks, projects, resources): a stream of
// the framework archive in memory, made by the copy commands and read by the paste commands.
//
//     WriteClipboardPayload(RegisterTaskClipboardFormat(), [&](CQNArch& out) { ...; return ok; });
//     ReadClipboardPayload(RegisterTaskClipboardFormat(), [&](CQNArch& in) { ...; return ok; });
//
// The data comes from other processes: every count read here is bounded by the bytes that
// remain, and the object blocks are the object store's own (CopyObjects/PasteObjects of the
// kernel's table), which refuse damaged, newer or unknown-class data.

#include <cstdint>
#include <functional>
#include <map>
#include <utility>
#include <vector>

class CQNArch;

// Opens the clipboard (emptying it), lets write fill a storing archive and hands the bytes
// to the clipboard under the format; nothing is put there when write answers false. False
// when the clipboard cannot be opened or written.
bool WriteClipboardPayload(std::uint32_t format, const std::function<bool(CQNArch&)>& write);

// Whether the clipboard offers the format.
bool IsClipboardPayloadAvailable(std::uint32_t format);

// Opens the clipboard keeping its contents and, when it offers the format, hands read a
// loading archive over a copy of the bytes (the clipboard is closed again before read runs,
// so read may show messages). Answers read's answer, false without data.
bool ReadClipboardPayload(std::uint32_t format, const std::function<bool(CQNArch&)>& read);

// A block of id pairs: the count, then each pair's two 32-bit ids.
using GTIdPairs = std::vector<std::pair<std::int32_t, std::int32_t>>;
void StoreIdPairs(CQNArch& archive, const GTIdPairs& pairs);
// False (the archive failed) for a count past the end of the data or a short read.
bool LoadIdPairs(CQNArch& archive, GTIdPairs& pairs);

// A stored id through a paste's map of stored to new ids; -1 when the id was not pasted.
std::int32_t PastedId(const std::map<std::int32_t, std::int32_t>& remap, std::int32_t storedId);
