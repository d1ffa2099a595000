#pragma once
// Class ids of the project-model kernel: a 32-bit value, written as such in files. The model
// names its classes' values (manager ids 0x1002 project, 0x1004 link, 0x1006 task, 0x1011
// resource, 0x1014 assignment, 0x1015 dependency, 0x1018 calendar, 0x1019 event manager;
// 2 the kernel property object); any 32-bit value is a valid id here.

#include <cstdint>

enum nb_ClassID : std::int32_t {};
