/*
 * Finds librastercodec.so, asks its entry point for the service object and turns bitmaps into PNG
 * bytes and back. Both directions pass through the raw image, a 12-byte header followed by pixels,
 * and call the service twice: once for the size, once to fill a buffer of that size. Whatever the
 * service answers is checked against the size asked for before it is used. Without a library the
 * service pointer stays null, and encoding and decoding fail quietly.
 */
#include "graphics/QNImageService.h"

#include <cstring>
#include <filesystem>
#include <system_error>

namespace {

void PutInt32(uint8_t* p, int32_t v)
{
    // Shifting an unsigned copy keeps the byte order fixed on every host, negative values
    // included: -2 is stored as FE FF FF FF.
    const uint32_t u = uint32_t(v);
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(u >> (8 * i));
}

int32_t GetInt32(const uint8_t* p)
{
    uint32_t u = 0;
    for (int i = 0; i < 4; ++i)
        u |= uint32_t(p[i]) << (8 * i);
    return int32_t(u);
}

} // namespace

size_t RawImageSize(int64_t width, int64_t height)
{
    if (width <= 0 || height <= 0 || uint64_t(width) * uint64_t(height) > kMaxBitmapPixels)
        return 0;
    // A 2 x 3 image takes 12 + 2 * 3 * 4 = 36 bytes. The smallest real size is 16, so 0 can stand
    // for a refusal.
    return kRawImageHeaderSize + size_t(width) * size_t(height) * 4;
}

CQNImageServiceLoader::CQNImageServiceLoader()
{
    const std::string path = FindLibrary(ExecutableFolder());
    if (!path.empty())
        LoadFrom(path);
}

std::string CQNImageServiceLoader::FindLibrary(const std::string& executableFolder)
{
    if (executableFolder.empty())
        return {};
    // The order matters: a library beside the executable wins over the installed one.
    for (const std::string& folder : {executableFolder, executableFolder + "/" + kImageServiceInstalledFolder}) {
        // With an error code, a missing or unreadable folder counts as not found instead of
        // throwing.
        std::error_code ec;
        const std::filesystem::path path = std::filesystem::path(folder) / kImageServiceLibraryName;
        if (std::filesystem::is_regular_file(path, ec))
            return path.lexically_normal().string();
    }
    return {};
}

CQNImageServiceLoader::CQNImageServiceLoader(const std::string& libraryPath) { LoadFrom(libraryPath); }

CQNImageServiceLoader::~CQNImageServiceLoader() = default; // the loader frees the library

const CQNImageServiceLoader& CQNImageServiceLoader::ForProcess()
{
    // Leaked on purpose: unloading at exit would pull the library out from under anything
    // still holding its addresses (coverage tools read its counters after main returns).
    static const CQNImageServiceLoader* const loader = new CQNImageServiceLoader();
    return *loader;
}

void CQNImageServiceLoader::LoadFrom(const std::string& path)
{
    // When this load or the entry point lookup fails, m_service stays null, which is what
    // EncodePng and DecodePng test. The service lives in the library, so the pointer is good only
    // as long as m_loader.
    if (!m_loader.Load(path.c_str()))
        return;
    m_entry = reinterpret_cast<QNGetIMServiceFunction>(m_loader.GetProc(kImageServiceEntryPoint));
    if (m_entry)
        m_service = m_entry();
}

std::string CQNImageServiceLoader::ExecutableFolder()
{
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec)
        return {};
    return exe.parent_path().string();
}

std::vector<uint8_t> CQNImageServiceLoader::EncodePng(const TMBMContext& bitmap) const
{
    if (!m_service || !bitmap.IsValid())
        return {};
    const int w = bitmap.GetWidth(), h = bitmap.GetHeight();
    std::vector<uint8_t> raw(RawImageSize(w, h));
    if (raw.empty())
        return {};
    PutInt32(raw.data(), w);
    PutInt32(raw.data() + 4, h);
    PutInt32(raw.data() + 8, w * 4);
    // GetBits has already undone any premultiplication, as the raw image wants straight colours.
    const auto bits = bitmap.GetBits();
    std::memcpy(raw.data() + kRawImageHeaderSize, bits.data(), bits.size() * 4);

    const size_t need = m_service->Encode(raw.data(), raw.size(), nullptr, 0, "png");
    if (need == 0)
        return {};
    // The first answer is an upper limit: the second call may write less, and the buffer is then
    // cut to what was written.
    std::vector<uint8_t> png(need);
    const size_t written = m_service->Encode(raw.data(), raw.size(), png.data(), png.size(), "png");
    if (written == 0 || written > need)
        return {};
    png.resize(written);
    return png;
}

bool CQNImageServiceLoader::DecodePng(const uint8_t* bytes, size_t size, TMBMContext& bitmap) const
{
    // Cleared before any check, so that each early return leaves the bitmap empty.
    bitmap.Clear();
    if (!m_service || !bytes || size == 0)
        return false;
    const size_t need = m_service->Decode(bytes, size, nullptr, 0, "bmp");
    // The service bounds what it reports by the image's header; check again before
    // allocating, the size comes from a file.
    if (need <= kRawImageHeaderSize || need > RawImageSize(1, int64_t(kMaxBitmapPixels)))
        return false;
    std::vector<uint8_t> raw(need);
    const size_t written = m_service->Decode(bytes, size, raw.data(), raw.size(), "bmp");
    if (written < kRawImageHeaderSize || written > need)
        return false;
    const int32_t w = GetInt32(raw.data()), h = GetInt32(raw.data() + 4), stride = GetInt32(raw.data() + 8);
    // The header must agree with the bytes written: 2 x 3 pixels need exactly 36 bytes and a
    // stride of 8. The size is tested first because it limits w to 67108864, so that w * 4 cannot
    // overflow.
    const size_t expected = RawImageSize(w, h);
    if (expected == 0 || expected != written || stride != w * 4)
        return false;
    return bitmap.CreateFromPixels(w, h, stride, TM_PF_ARGB32, raw.data() + kRawImageHeaderSize,
                                   written - kRawImageHeaderSize);
}
