// SPDX-License-Identifier: GPL-2.0-or-later
// The level: 130 rows of near terrain (a cycle of 125 row steps, 2 minutes
// and 9 seconds), 64 rows of far terrain, and the wave script.
//
// Layer 0 is laid out on a grid of corners, each ground or open; a cell
// whose four corners are ground gets a ground tile (grass, a road, a
// structure), any other cell the hole tile of its corners. The last five
// rows of each layer repeat its first five, so the wrap is seamless.

#include "content/gen/level.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>

#include "content/gen/art.h"

namespace art {

namespace {

constexpr int ROWS0 = 130;
constexpr int ROWS1 = 64;
constexpr int COLS = 5;

struct map_grid {
    bool open[ROWS0 + 1][COLS + 1] = {};  // corners: [row][column]
    char cell[ROWS0][COLS] = {};          // ground cells: the tile's key, 0 for filler
};

void open_corners(map_grid& m, int r0, int r1, int c0, int c1) {
    for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c) m.open[r][c] = true;
}

bool all_ground(const map_grid& m, int r, int c) {
    return !m.open[r][c] && !m.open[r][c + 1] && !m.open[r + 1][c] && !m.open[r + 1][c + 1];
}

map_grid lay_out() {
    map_grid m;
    // Chasms: on the left, a wide one in the middle, on the right; and a
    // few craters.
    open_corners(m, 25, 38, 0, 1);
    open_corners(m, 30, 34, 2, 2);
    open_corners(m, 57, 78, 2, 3);
    open_corners(m, 62, 70, 1, 1);
    open_corners(m, 62, 64, 4, 4);
    open_corners(m, 98, 112, 4, 5);
    open_corners(m, 103, 107, 3, 3);
    open_corners(m, 8, 8, 4, 4);
    open_corners(m, 50, 50, 4, 4);
    open_corners(m, 121, 122, 1, 1);

    // The road: up the middle, round the chasms, across at two junctions.
    int column[ROWS0];
    for (int r = 0; r < ROWS0; ++r) column[r] = 2;
    for (int r = 28; r <= 36; ++r) column[r] = 3;
    for (int r = 102; r <= 108; ++r) column[r] = 1;
    for (int r = 0; r < ROWS0; ++r) {
        if (r > 54 && r < 82) continue;  // no road past the great chasm
        m.cell[r][column[r]] = '|';
    }
    m.cell[27][2] = 'w';
    m.cell[27][3] = 'z';
    m.cell[37][3] = 'x';
    m.cell[37][2] = 'y';
    m.cell[101][2] = 'x';
    m.cell[101][1] = 'y';
    m.cell[109][1] = 'w';
    m.cell[109][2] = 'z';
    m.cell[20][2] = '+';
    for (int c : {0, 1, 3, 4}) m.cell[20][c] = '=';
    m.cell[54][2] = 't';
    for (int c : {0, 1, 3, 4}) m.cell[54][c] = '=';
    m.cell[82][2] = 'u';
    for (int c : {0, 1, 3, 4}) m.cell[82][c] = '=';

    // The bases and the bunker sites.
    const struct {
        int r, c;
        char key;
    } things[] = {
        {2, 0, 'K'},  {3, 4, 'H'},  {13, 0, 'Q'}, {13, 4, 'G'}, {15, 3, 'B'}, {17, 0, 'R'},
        {19, 1, 'B'}, {22, 4, 'H'}, {44, 1, 'B'}, {48, 3, 'B'}, {52, 0, 'B'}, {52, 4, 'B'},
        {60, 0, 'B'}, {66, 4, 'B'}, {72, 0, 'B'}, {76, 4, 'B'}, {84, 0, 'K'}, {85, 3, 'B'},
        {86, 4, 'Q'}, {88, 0, 'G'}, {89, 1, 'B'}, {90, 4, 'R'}, {92, 3, 'B'}, {94, 0, 'B'},
        {96, 4, 'H'}, {116, 4, 'K'}, {118, 0, 'G'},
    };
    for (const auto& t : things) m.cell[t.r][t.c] = t.key;
    for (int r = 0; r < ROWS0; ++r) {
        for (int c = 0; c < COLS; ++c) {
            if (m.cell[r][c] && !all_ground(m, r, c)) {
                std::fprintf(stderr, "tav-content-gen: '%c' at row %d column %d is over a hole\n",
                             m.cell[r][c], r, c);
                std::exit(1);
            }
        }
    }
    return m;
}

char filler(int r, int c) {
    const float h = hash01(static_cast<uint32_t>(r), static_cast<uint32_t>(c), 77);
    if (h < 0.36f) return '.';
    if (h < 0.62f) return '\'';
    if (h < 0.75f) return ';';
    if (h < 0.86f) return ',';
    return ':';
}

std::vector<std::string> layer0_rows(const std::vector<tile_art>& tiles) {
    const map_grid m = lay_out();
    std::map<int, char> hole_key;
    for (const tile_art& t : tiles) {
        if (t.layer == 0 && t.corners != 15) hole_key[t.corners] = t.key;
    }
    std::vector<std::string> rows(ROWS0, std::string(COLS, '.'));
    for (int r = 0; r < ROWS0; ++r) {
        for (int c = 0; c < COLS; ++c) {
            if (all_ground(m, r, c)) {
                rows[r][c] = m.cell[r][c] ? m.cell[r][c] : filler(r, c);
                continue;
            }
            // Corners: bit 0 top left, 1 top right, 2 bottom left, 3 bottom
            // right; the cell's top is the next row up.
            const int corners = (!m.open[r + 1][c] ? 1 : 0) | (!m.open[r + 1][c + 1] ? 2 : 0) |
                                (!m.open[r][c] ? 4 : 0) | (!m.open[r][c + 1] ? 8 : 0);
            rows[r][c] = hole_key.at(corners);
        }
    }
    for (int r = ROWS0 - 5; r < ROWS0; ++r) rows[r] = rows[r - (ROWS0 - 5)];
    return rows;
}

std::vector<std::string> layer1_rows() {
    std::vector<std::string> rows(ROWS1, std::string(COLS, 'F'));
    for (int r = 0; r < ROWS1; ++r) {
        for (int c = 0; c < COLS; ++c) {
            if (c == 2) {
                rows[r][c] = 'W';
                continue;
            }
            const float h = hash01(static_cast<uint32_t>(r), static_cast<uint32_t>(c), 88);
            rows[r][c] = h < 0.55f ? 'F' : (h < 0.8f ? 'L' : 'S');
        }
    }
    for (int r = ROWS1 - 5; r < ROWS1; ++r) rows[r] = rows[r - (ROWS1 - 5)];
    return rows;
}

// The wave script, as lines "RECORD TYPE X Y" with a comment before each
// group. Record k comes out when layer 0 steps onto row k + 1; y is how far
// above the top edge a spawn starts (86 + its height puts it just above).
struct script {
    std::ostringstream out;
    void note(const std::string& s) { out << "\n# " << s << "\n"; }
    void spawn(int record, const char* type, int x, int y) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "  %3d  %-7s %4d %4d\n", record, type, x, y);
        out << buf;
    }
    void dart(int k, int x, int above = 0) { spawn(k, "dart", x, 162 + above); }
    void saucer(int k, int x, int above = 0) { spawn(k, "saucer", x, 143 + above); }
    void line3(int k, int x) {
        for (int i = 0; i < 3; ++i) dart(k, x + 80 * i);
    }
    void column(int k, int x, int n) {
        for (int i = 0; i < n; ++i) dart(k, x, 100 * i);
    }
    void vee(int k, int x) {
        dart(k, x);
        dart(k, x - 64, 56);
        dart(k, x + 64, 56);
        dart(k, x - 128, 112);
        dart(k, x + 128, 112);
    }
    // Saucers one behind the other on the same slant, like a snake.
    void snake(int k, int x, int n) {
        for (int i = 0; i < n; ++i) saucer(k, x - 30 * i, 60 * i);
    }
    void pair(int k, int x) {
        saucer(k, x);
        saucer(k, x + 100, 40);
    }
    // A bunker on the bunker site of map row `row`, column `col`: it comes
    // out with the row just above the screen and sits 16 rows into it.
    void bunker(int row, int col) { spawn(row - 6, "bunker", 128 * col, 238); }
    // A bonus drifts up a row a frame: it starts just below the bottom edge
    // (86 + 524 = row 610) and rises through the picture.
    void bonus(int k, int x) { spawn(k, "bonus", x, -524); }
};

std::string waves() {
    script s;
    s.note("The first minute: single enemies, the first bunkers.");
    s.dart(6, 300);
    s.dart(9, 150);
    s.bunker(15, 3);
    s.saucer(11, 60);
    s.dart(13, 460);
    s.bunker(19, 1);
    s.saucer(15, 220);
    s.dart(17, 100);
    s.dart(17, 500);
    s.pair(19, 0);
    s.dart(21, 300);
    s.note("A bonus rises from below in each quiet spell: the gun goes up a level.");
    s.bonus(23, 296);
    s.note("After a breath: pairs and short lines of both types.");
    s.line3(26, 150);
    s.snake(28, 120, 3);
    s.dart(30, 80);
    s.dart(30, 520);
    s.pair(32, 150);
    s.dart(32, 420);
    s.column(34, 300, 3);
    s.snake(36, 60, 4);
    s.bunker(44, 1);
    s.line3(39, 250);
    s.pair(41, 0);
    s.bunker(48, 3);
    s.vee(44, 300);
    s.bunker(52, 0);
    s.bunker(52, 4);
    s.note("Over the great chasm: formations.");
    s.snake(51, 100, 5);
    s.line3(53, 80);
    s.bunker(60, 0);
    s.vee(55, 320);
    s.snake(57, 40, 4);
    s.dart(57, 500);
    s.column(59, 150, 3);
    s.column(59, 450, 3);
    s.bunker(66, 4);
    s.pair(62, 40);
    s.pair(62, 240);
    s.vee(64, 300);
    s.bunker(72, 0);
    s.snake(67, 60, 6);
    s.line3(69, 200);
    s.bunker(76, 4);
    s.note("A quiet stretch, then the second base and its bunkers.");
    s.bonus(74, 150);
    s.dart(77, 300);
    s.bunker(85, 3);
    s.saucer(79, 100);
    s.dart(81, 120);
    s.dart(81, 480);
    s.bunker(89, 1);
    s.snake(83, 100, 3);
    s.line3(85, 100);
    s.bunker(92, 3);
    s.bunker(94, 0);
    s.column(88, 500, 2);
    s.pair(90, 0);
    s.dart(90, 450);
    s.note("The hardest stretch: both types at once.");
    s.vee(92, 300);
    s.snake(94, 50, 5);
    s.line3(96, 40);
    s.line3(96, 400);
    s.pair(98, 100);
    s.pair(98, 300);
    s.vee(100, 200);
    s.snake(100, 300, 3);
    s.column(102, 100, 4);
    s.column(102, 500, 4);
    s.snake(104, 0, 6);
    s.vee(106, 320);
    s.pair(108, 0);
    s.pair(108, 200);
    s.pair(108, 400);
    s.line3(110, 60);
    s.line3(110, 360);
    s.note("Winding down before the level starts again.");
    s.bonus(114, 420);
    s.dart(119, 300);
    s.saucer(121, 100);
    return s.out.str();
}

}  // namespace

std::string make_level_text(const std::vector<tile_art>& tiles) {
    std::ostringstream out;
    out << "# The level, the source of LEVEL.YAT (tav-tool level build).\n"
           "#\n"
           "# tiles: one a line, KEY NAME FORM [overlay], in tile index order.\n"
           "#   KEY   the character that stands for the tile in the maps below\n"
           "#   NAME  its image, the archive entry NAME.HPX (1 to 8 characters)\n"
           "#   FORM  raw: decoded when the level loads (at most 62 of them),\n"
           "#         every pixel drawn; rle: drawn from the archive, its\n"
           "#         transparent pixels leave what is beneath\n"
           "#   overlay  cells of this tile show layer 1 through its holes\n"
           "#\n"
           "# layer 0, layer 1: the maps, five keys a line. The file shows a map\n"
           "# as the screen does: its last line is row 0, where the game starts,\n"
           "# and the map scrolls down, so it is read from the bottom up. Layer 0\n"
           "# moves 2 pixels a frame, layer 1 (seen only through overlay cells) 1.\n"
           "# A layer of R rows wraps after row R - 6: its last 5 rows should\n"
           "# repeat its first 5.\n"
           "#\n"
           "# waves: one spawn a line, RECORD TYPE X Y. Record k is released when\n"
           "# layer 0 steps onto row k + 1 (every 64 frames); a layer 0 of R rows\n"
           "# releases records 0 to R - 7. TYPE is a number or one of ship, shot,\n"
           "# dart (42 x 76, straight down), saucer (59 x 57, down and right),\n"
           "# explosion, bunker (128 x 96, moves with the ground), bonus (24 x 24,\n"
           "# drifts up), logo. X is the left edge; Y how far above the screen's\n"
           "# row 86 the top edge starts: 86 + height just hides it above the top.\n"
           "# A bunker with Y 238 in record k sits 16 rows into map row k + 6; a\n"
           "# bonus with Y -524 rises into view from just below the bottom edge.\n\n";
    out << "tiles\n";
    for (const tile_art& t : tiles) {
        char buf[96];
        std::snprintf(buf, sizeof buf, "  %c  %-8s  %s%s", t.key, t.name.c_str(), t.rle ? "rle" : "raw",
                      t.overlay ? "  overlay" : "         ");
        out << buf << "   # " << t.note << "\n";
    }
    const auto put_layer = [&](int n, const std::vector<std::string>& rows) {
        out << "\nlayer " << n << "\n";
        for (size_t r = rows.size(); r-- > 0;) {
            char buf[32];
            std::snprintf(buf, sizeof buf, "  %s   # %zu\n", rows[r].c_str(), r);
            out << buf;
        }
    };
    put_layer(0, layer0_rows(tiles));
    put_layer(1, layer1_rows());
    out << "\nwaves\n" << waves();
    return out.str();
}

std::string make_manifest(const std::vector<tile_art>& tiles) {
    std::ostringstream out;
    out << "# The archive nur.rhf, entry by entry in archive order:\n"
           "#   NAME  KIND  SOURCE\n"
           "# KIND: palette (the text palette, first, so that it lies at data\n"
           "# offset 0), image (a PNG in the palette's colours), level (the text\n"
           "# level), font (the font sheet), sound (an effect's description or a\n"
           "# WAV file, made into 22050 Hz unsigned 8-bit samples), silence (that\n"
           "# many bytes of 128), file (copied as it is). Paths are relative to\n"
           "# this file.\n\n"
           "PALETTE.PAL   palette  palette.txt\n"
           "LEVEL.YAT     level    level.txt\n"
           "YAT_FONT.DAT  font     font.png\n\n"
           "# Sprites.\n";
    const char* sprites[] = {"FLY1", "SHOT1", "ENMY2", "ENMY21", "ENMY3", "ENMY31", "XP00", "XP01", "XP02",
                             "XP03", "XP04", "XP05", "XP06", "XP07", "XP08", "BONUS_1", "NUR_LOGO", "BUNK00"};
    for (const char* s : sprites) {
        std::string file = s;
        for (char& c : file) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        char buf[96];
        std::snprintf(buf, sizeof buf, "%-13s image    sprites/%s.png\n", (std::string(s) + ".HPX").c_str(), file.c_str());
        out << buf;
    }
    out << "\n# Tiles, named by the level.\n";
    for (const tile_art& t : tiles) {
        char buf[96];
        std::snprintf(buf, sizeof buf, "%-13s image    tiles/%s.png\n", (t.name + ".HPX").c_str(), t.file.c_str());
        out << buf;
    }
    // The effects' descriptions in sounds/ are written by hand.
    out << "\n# Sound effects, of the lengths the game plays: 6615, 8441 and 26267\n"
           "# samples.\n"
           "PEOW01.PCM    sound    sounds/peow01.txt\n"
           "HURT01.PCM    sound    sounds/hurt01.txt\n"
           "EXPLOD02.PCM  sound    sounds/explod02.txt\n";
    return out.str();
}

}  // namespace art
