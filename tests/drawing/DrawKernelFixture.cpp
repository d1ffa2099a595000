#include "DrawKernelFixture.h"

#define R(Name) &QN_CLASS_RECORD(Name)
QN_DEFINE_CLASS_RECORD(CTestDrawing, R(CQNDDrawing));
QN_DEFINE_CLASS_RECORD(CTestShapeDrawing, R(CQNDShapeDrawing));
QN_DEFINE_CLASS_RECORD(CTestDrawingFactory, R(CQNDManager));
#undef R
