"""Reads a written workbook with olefile and xlrd and prints what the tests check.

One line per fact, fields separated by tabs:  key <TAB> value [<TAB> value ...]
Exit status 3 (and the line "missing<TAB>reason") when olefile or xlrd is not installed.
"""
import json
import sys

try:
    import olefile
    import xlrd
except ImportError as error:
    print("missing\t%s" % error)
    sys.exit(3)


def out(key, *values):
    print("\t".join([key] + [str(v) for v in values]))


def text(value):
    return json.dumps(value, ensure_ascii=True)


path = sys.argv[1]

ole = olefile.OleFileIO(path)
out("ole.clsid", ole.root.clsid)
out("ole.streams", ",".join("/".join(p) for p in ole.listdir()))
out("ole.sector_size", ole.sectorsize)
size = ole.get_size("Workbook")
out("ole.workbook_size", size)
out("ole.workbook_in_mini_stream", int(size < ole.minisectorcutoff))
ole.close()

book = xlrd.open_workbook(path, formatting_info=True)
out("sheets", book.nsheets)
kinds = {xlrd.XL_CELL_EMPTY: "empty", xlrd.XL_CELL_TEXT: "text", xlrd.XL_CELL_NUMBER: "number",
         xlrd.XL_CELL_BLANK: "blank", xlrd.XL_CELL_ERROR: "error", xlrd.XL_CELL_BOOLEAN: "bool",
         xlrd.XL_CELL_DATE: "date"}
for s, sheet in enumerate(book.sheets()):
    p = "s%d." % s
    out(p + "name", sheet.name)
    out(p + "size", sheet.nrows, sheet.ncols)
    for r in range(sheet.nrows):
        for c in range(sheet.row_len(r)):
            cell = sheet.cell(r, c)
            if cell.ctype == xlrd.XL_CELL_EMPTY:
                continue
            xf = book.xf_list[cell.xf_index]
            font = book.font_list[xf.font_index]
            fmt = book.format_map[xf.format_key].format_str
            if cell.ctype == xlrd.XL_CELL_TEXT:
                value = text(cell.value)
            else:
                value = repr(cell.value)
            out("%scell.%d.%d" % (p, r, c), kinds.get(cell.ctype, "?"), value, cell.xf_index, text(fmt),
                int(font.bold), font.height, xf.alignment.hor_align, xf.border.top_line_style)
    for i, (rlo, rhi, clo, chi) in enumerate(sorted(sheet.merged_cells)):
        out("%smerged.%d" % (p, i), rlo, rhi - 1, clo, chi - 1)
    for c, info in sorted(sheet.colinfo_map.items()):
        out("%swidth.%d" % (p, c), info.width, info.xf_index)
    for r, info in sorted(sheet.rowinfo_map.items()):
        if not info.has_default_height:
            out("%sheight.%d" % (p, r), info.height)
