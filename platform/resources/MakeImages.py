# Draws the window layer's small images and embeds them in WQNResourceImages.cpp.
# Run from the platform folder: python3 resources/MakeImages.py
import zlib, struct
def png(path, w, h, pix):
    raw = b''.join(b'\x00' + b''.join(struct.pack('BBBB', *pix(x, y)) for x in range(w)) for y in range(h))
    def chunk(t, d):
        c = t + d
        return struct.pack('>I', len(d)) + c + struct.pack('>I', zlib.crc32(c) & 0xffffffff)
    data = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 6, 0, 0, 0)) \
        + chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b'')
    open(path, 'wb').write(data)

T = (0, 0, 0, 0); B = (0, 0, 0, 255); W = (255, 255, 255, 255)

def split_cursor(horizontal):
    # A double arrow across a short bar: black on a white outline, hot spot at the centre.
    def inside(x, y):
        if not horizontal:
            x, y = y, x
        c = 15
        if abs(y - c) <= 1 and 5 <= x <= 25: return True       # shaft
        if abs(x - c) <= 1 and 8 <= y <= 22: return True       # bar
        for tip, d in ((4, 1), (26, -1)):                       # arrow heads
            k = (x - tip) * d
            if 0 <= k <= 5 and abs(y - c) <= k: return True
        return False
    def pix(x, y):
        if inside(x, y): return B
        if any(inside(x + dx, y + dy) for dx in (-1, 0, 1) for dy in (-1, 0, 1)): return W
        return T
    return pix

png('resources/cursors/30980.png', 32, 32, split_cursor(True))
png('resources/cursors/30981.png', 32, 32, split_cursor(False))

# Drag mark: two 16 x 16 frames side by side; frame 0 a solid marker pointing down,
# frame 1 the same marker hollow (the blinking second state).
def mark(x, y):
    frame, fx = divmod(x, 16)
    row = y - 3
    if not (0 <= row <= 9): return T
    half = 9 - row
    if abs(fx - 7.5) > half: return T
    edge = abs(fx - 7.5) > half - 1.5 or row == 0
    if frame == 0 or edge: return (255, 40, 40, 160) if not edge else (255, 0, 0, 120)
    return T
png('resources/bitmaps/30996.png', 32, 16, mark)

# Anchor of the middle-button automatic scrolling: a dot with arrow heads along the axes that
# scroll (31009 both, 31010 up and down, 31011 left and right); hot spot at the centre.
def anchor_cursor(horizontal, vertical):
    def inside(x, y):
        c = 15
        dx, dy = x - c, y - c
        if dx * dx + dy * dy <= 5: return True                 # the anchor dot
        for along, across, on in ((dx, dy, horizontal), (dy, dx, vertical)):
            if not on: continue
            k = 13 - abs(along)                                 # 0 at the tip
            if 0 <= k <= 4 and abs(across) <= k: return True
        return False
    def pix(x, y):
        if inside(x, y): return B
        if any(inside(x + dx, y + dy) for dx in (-1, 0, 1) for dy in (-1, 0, 1)): return W
        return T
    return pix

png('resources/cursors/31009.png', 32, 32, anchor_cursor(True, True))
png('resources/cursors/31010.png', 32, 32, anchor_cursor(False, True))
png('resources/cursors/31011.png', 32, 32, anchor_cursor(True, False))


def embed():
    out = ["// The window layer's own small images (cursors 30980 and 30981, the two-frame drag mark",
           "// 30996, the scroll anchors 31009 to 31011), PNG bytes kept in the binary so no resource",
           "// file has to be found at run time.",
           "// The art is drawn by platform/resources/MakeImages.py, which also rewrites this file.",
           "", '#include "platform/WQNResourceImages.h"', "", "namespace {", ""]
    ids = ((30980, "cursors"), (30981, "cursors"), (30996, "bitmaps"), (31009, "cursors"), (31010, "cursors"),
           (31011, "cursors"))
    for ident, sub in ids:
        data = open(f"resources/{sub}/{ident}.png", "rb").read()
        out.append(f"const unsigned char k{ident}[] = {{")
        for i in range(0, len(data), 16):
            out.append("    " + ", ".join(f"0x{b:02x}" for b in data[i:i + 16]) + ",")
        out.append("};")
    out += ["", "struct Entry {", "    unsigned id;", "    const unsigned char* bytes;", "    std::size_t size;",
            "};", "", "const Entry kEntries[] = {"]
    out += [f"    {{{i}, k{i}, sizeof(k{i})}}," for i, _ in ids]
    out += ["};", "", "} // namespace", "", "std::span<const unsigned char> FindResourceImage(unsigned id)", "{",
            "    for (const Entry& e : kEntries) {", "        if (e.id == id)", "            return {e.bytes, e.size};",
            "    }", "    return {};", "}", ""]
    open("WQNResourceImages.cpp", "w").write("\n".join(out))

embed()
