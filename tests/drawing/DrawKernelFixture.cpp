/*
 * Defines once the records the two fixture headers declare; each second argument sets the base
 * record, so CPaintLink counts as a connector though it derives CPaintBox in C++.
 */
#include "DrawKernelFixture.h"

#define R(Name) &QN_CLASS_RECORD(Name)
QN_DEFINE_CLASS_RECORD(CTestDrawing, R(CQNDDrawing));
QN_DEFINE_CLASS_RECORD(CTestShapeDrawing, R(CQNDShapeDrawing));
QN_DEFINE_CLASS_RECORD(CTestDrawingFactory, R(CQNDManager));
#undef R

#include "DrawManagerFixture.h"
QN_DEFINE_CLASS_RECORD(CPaintBox, &QN_CLASS_RECORD(CQNDDrawing));
QN_DEFINE_CLASS_RECORD(CPaintLink, &QN_CLASS_RECORD(CQNDConnector));
QN_DEFINE_CLASS_RECORD(CPaintBoxFactory, &QN_CLASS_RECORD(CQNDManager));
