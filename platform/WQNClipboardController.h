#pragma once
// The clipboard controller over QClipboard (CQNClipboardController; its interface and the
// accessor are in framework/QNClipboardController.h).
//
// One QMimeData per open/close bracket: a bracket that writes (or opens without keep) builds
// a fresh QMimeData and hands it to QClipboard when it closes; until then reads and queries
// see what was written. Reads inside a bracket are cached per format, since on X11 every
// read of another program's data is a round trip.
//
// Formats (platform/QNClipboardMime.h): text goes as QMimeData text; images as the DIB
// layout (platform/QNDib.h) under their own MIME type and also as a QImage for other
// programs; the program's own formats as bytes under their MIME type. Images from other
// programs are read from the DIB when there is one, else from any image Qt can decode.
// Enhanced metafiles have no source here and are never read.

#include "framework/QNClipboardController.h"

#include <QByteArray>

#include <map>
#include <memory>
#include <optional>

class QMimeData;

class CQNClipboardController : public IQNClipboardController {
public:
    CQNClipboardController();
    ~CQNClipboardController() override;
    CQNClipboardController(const CQNClipboardController&) = delete;
    CQNClipboardController& operator=(const CQNClipboardController&) = delete;

    bool IsFormatAvailable(std::uint32_t id) override;
    std::uint32_t GetPriorityFormat(const std::uint32_t* ids, std::int32_t count) override;
    std::int32_t CountFormats() override;
    bool Open(bool keep) override;
    bool Close() override;
    bool Empty() override;
    std::size_t GetDataSize(std::uint32_t id) override;
    bool GetData(std::uint32_t id, void* buffer, std::size_t size) override;
    bool SetData(std::uint32_t id, const void* data, std::size_t size) override;
    bool SetImage(const TMBMContext& image) override;
    bool GetImage(std::unique_ptr<TMBMContext>& image) override;
    bool GetText(std::u16string& text) override;
    bool SetText(const std::u16string& text) override;

    bool IsOpen() const { return m_open; }

private:
    // What reads see: the data being written in this bracket, else the system clipboard.
    const QMimeData* Source() const;
    // The bytes of the id's first platform format; nothing when it is not offered or has no
    // byte form (a bitmap).
    std::optional<QByteArray> ReadBytes(std::uint32_t id);
    // The bracket's QMimeData for writing; a bracket opened with keep starts from a copy of
    // the clipboard.
    QMimeData& Pending();
    void Changed();

    bool m_open = false;
    std::unique_ptr<QMimeData> m_pending;
    bool m_dirty = false; // m_pending replaces the clipboard at Close
    std::map<std::uint32_t, std::optional<QByteArray>> m_cache;
};

// The process's controller, made on first use and installed for GetClipboardController.
CQNClipboardController& InstallClipboardController();
