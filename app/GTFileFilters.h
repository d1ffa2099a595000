#pragma once
// The file-dialog filters of the foreign formats, shared by the open, import, save-as and
// export dialogs. The native filters differ: opening also takes the older ".gtr" files.

inline constexpr char kGTFilterOutline[] = "VN Sketchmap Text Outline (*.txt)";
inline constexpr char kGTFilterXml[] = "MS Project XML (*.xml)";
