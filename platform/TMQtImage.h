#pragma once
// Bridges between the Qt-free bitmap context and QImage, plus the bitmap resources.
//
// WrapBitmap hands out a QImage that draws into (or from) the context's own buffer without
// copying: the context must outlive the image and must not be re-created meanwhile. The
// wrapped image reports 96 dpi, so fonts in points measure alike on every bitmap.

#include "graphics/TMBMContext.h"

#include <QImage>

QImage WrapBitmap(TMBMContext& bitmap);
QImage WrapBitmap(const TMBMContext& bitmap); // read-only
// Copies an image into a context (straight ARGB); false for a null or oversized image.
bool CopyImageToBitmap(const QImage& image, TMBMContext& bitmap);

// Bitmap resource n: the window layer's own image n, else ":/bitmaps/<n>.png" in the
// program's Qt resources.
bool LoadBitmapResource(unsigned id, TMBMContext& into);
// Lets CTMBitmapPtr::LoadFromResource reach LoadBitmapResource; called once at start-up.
void InstallBitmapResourceLoader();
