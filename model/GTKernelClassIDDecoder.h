#pragma once
// Translates the class ids stored by files of format version 9 or older into the kernel's.
// Version 10 and newer store the kernel's ids; ids that no class had give -1.

#include "kernel/QNObjectManager.h"
#include "kernel/nbClassID.h"

class CGTKernelClassIDDecoder : public CQNClassIDDecoderT<nb_ClassID> {
public:
    nb_ClassID DecodeClassID(nb_ClassID stored, std::int32_t version) const;
    nb_ClassID Decode(nb_ClassID stored, std::int32_t version) const override { return DecodeClassID(stored, version); }
};
