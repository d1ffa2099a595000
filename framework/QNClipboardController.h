#pragma once
// The system clipboard in the framework's clipboard format ids (CQNClpBrdFormatManager).
//
// The copy and paste commands bracket every sequence: copy opens without keep (which empties
// the clipboard and takes it), writes, closes; paste opens with keep, reads, closes. Empty,
// GetData, SetData, SetImage, GetImage and SetText need the clipboard open through this
// controller and answer false otherwise; the queries (IsFormatAvailable, GetPriorityFormat,
// CountFormats, GetDataSize) read the clipboard at any time and answer 0 or false when it
// cannot be read. An id without platform formats (the RTF id, an id never registered) makes
// every data operation answer false or 0.
//
// The controller only moves bytes: data of the program's own formats comes from other
// processes, and whoever reads it (the object store's paste) checks it.
//
// The platform installs the one controller of the process (SetClipboardController); until
// then GetClipboardController answers null.

#include "graphics/TMBMContext.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class IQNClipboardController {
public:
    virtual ~IQNClipboardController() = default;
    // Any of the id's platform formats is on the clipboard.
    virtual bool IsFormatAvailable(std::uint32_t id) = 0;
    // The first of the ids (in the given order) whose data is on the clipboard; 0 for none.
    virtual std::uint32_t GetPriorityFormat(const std::uint32_t* ids, std::int32_t count) = 0;
    virtual std::int32_t CountFormats() = 0;
    // Unless keep, empties the clipboard (its content is replaced when the bracket closes).
    virtual bool Open(bool keep) = 0;
    // Hands what was written to the system; false only when that fails.
    virtual bool Close() = 0;
    virtual bool Empty() = 0;
    // Bytes under the id's first platform format; 0 without data.
    virtual std::size_t GetDataSize(std::uint32_t id) = 0;
    // Copies min(data size, size) bytes; false without a buffer or without data.
    virtual bool GetData(std::uint32_t id, void* buffer, std::size_t size) = 0;
    // Puts a copy of the bytes under the id's first platform format; false for no bytes.
    virtual bool SetData(std::uint32_t id, const void* data, std::size_t size) = 0;
    // The image in the clipboard image layout (a 32-bit top-down DIB).
    virtual bool SetImage(const TMBMContext& image) = 0;
    // A new bitmap (straight ARGB) of the image on the clipboard; false when there is none.
    virtual bool GetImage(std::unique_ptr<TMBMContext>& image) = 0;
    // The text up to its first zero unit.
    virtual bool GetText(std::u16string& text) = 0;
    // The text's UTF-16 units and a terminating zero: (length + 1) x 2 bytes.
    virtual bool SetText(const std::u16string& text) = 0;
};

// The process's controller; null until the platform installs one.
IQNClipboardController* GetClipboardController();
// Installs the controller (not owned; it lives until process exit or until replaced).
void SetClipboardController(IQNClipboardController* controller);
