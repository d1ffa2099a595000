#pragma once
// The image service: PNG encoding and decoding of raw images, in a library of its own
// that is loaded while the program runs (librastercodec.so beside the executable as built,
// in ../lib/vantrel-project/ from it as installed; entry point "GetIMService" returning the
// process-wide service object, never released).
//
// Raw image: a 12-byte header of three little-endian int32 (width, height, stride =
// width x 4), then the rows of 32-bit straight ARGB pixels (native uint32 0xAARRGGBB), top
// row first.
//
// Both operations use a two-call size protocol: called with no buffer (size 0) they answer
// the size needed; called with a buffer at least that large they fill it and answer the
// size written. 0 means failure. Formats: "bmp" decodes to a raw image, "png" encodes one.
//
// CQNImageServiceLoader loads the library and holds the service; when the library or its
// entry point is missing it holds none, and images are then neither written nor read.

#include "graphics/TMBMContext.h"
#include "kernel/QNLibraryLoader.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class IQNImageService {
public:
    virtual size_t Decode(const uint8_t* source, size_t sourceSize, uint8_t* destination, size_t destinationSize,
                          const char* format) = 0;
    virtual size_t Encode(const uint8_t* raw, size_t rawSize, uint8_t* destination, size_t destinationSize,
                          const char* format) = 0;

protected:
    ~IQNImageService() = default; // owned by the library
};

using QNGetIMServiceFunction = IQNImageService* (*)();

inline constexpr size_t kRawImageHeaderSize = 12;
inline constexpr char kImageServiceLibraryName[] = "librastercodec.so";
inline constexpr char kImageServiceEntryPoint[] = "GetIMService";
// Where an install puts the library, relative to the executable's folder (prefix/bin).
inline constexpr char kImageServiceInstalledFolder[] = "../lib/vantrel-project";

// Size of a raw image of that many pixels, 0 when out of range (kMaxBitmapPixels).
size_t RawImageSize(int64_t width, int64_t height);

class CQNImageServiceLoader {
public:
    // Loads the service library from the running executable's folder, else from the
    // installed library folder beside it.
    CQNImageServiceLoader();
    // Loads it from an absolute path.
    explicit CQNImageServiceLoader(const std::string& libraryPath);
    ~CQNImageServiceLoader();
    CQNImageServiceLoader(const CQNImageServiceLoader&) = delete;
    CQNImageServiceLoader& operator=(const CQNImageServiceLoader&) = delete;

    // The library an executable in that folder loads: beside it, else in the installed
    // library folder; empty when neither holds it.
    static std::string FindLibrary(const std::string& executableFolder);

    // The loader from the executable's folder, made on first use and never unloaded: the
    // readers and writers of pictures share it instead of opening the library per image.
    static const CQNImageServiceLoader& ForProcess();

    IQNImageService* GetService() const { return m_service; }

    // PNG bytes of a bitmap; empty on failure or without a service.
    std::vector<uint8_t> EncodePng(const TMBMContext& bitmap) const;
    // A straight-ARGB bitmap from PNG bytes; false (bitmap empty) on failure, without a
    // service, or for images above kMaxBitmapPixels.
    bool DecodePng(const uint8_t* bytes, size_t size, TMBMContext& bitmap) const;

    // The folder of the running executable ("" when unknown).
    static std::string ExecutableFolder();

private:
    void LoadFrom(const std::string& path);

    QNGetIMServiceFunction m_entry = nullptr;
    CQNLibraryLoader m_loader;
    IQNImageService* m_service = nullptr;
};
