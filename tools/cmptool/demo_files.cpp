// Writes the demo CD's sample game for one language and install size: a few
// folders of text, map, picture and sound files that look like a small DOS
// game's. Everything is generated, so the same arguments give the same bytes.
//   demo_files LETTER SIZE FOLDER     (LETTER one of EFSIGD, SIZE 1 to 3)
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

struct Random {
    // Must not be 0, since shifts and exclusive-ors would then yield 0 for ever. A state of 1
    // gives 8193 after the first step and 270369 as the result.
    uint32_t s;
    uint32_t next() {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return s;
    }
};

void put(const fs::path& root, const std::string& name, const Bytes& data) {
    fs::path path = root / name;
    // Names use forward slashes between levels, and missing folders are made on the way.
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    // A failed open leaves the stream in the same failed state as a failed write, so one test
    // reports both.
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

void put_text(const fs::path& root, const std::string& name, const std::string& text) {
    std::string dos;
    for (char c : text) {
        // Each line feed becomes a carriage return and line feed, so "a\nb" grows from 3 bytes to
        // 4. The text must not hold carriage returns already, or they would be doubled.
        if (c == '\n')
            dos += '\r';
        dos += c;
    }
    put(root, name, Bytes(dos.begin(), dos.end()));
}

struct LanguageText {
    char letter;
    const char* program;  // the game's program, as that language's installer names it
    const char* readme;
    const char* strings;
};

// The letters are those main accepts. The first row is also what write_game falls back on when no
// letter matches.
const LanguageText texts[] = {
    {'E', "KESTR.EXE", "Kestrane - read me\n\nStart the game by typing KESTR in the game's directory.\nThe CD must stay in the drive while you play.\n",
     "NEW GAME\nLOAD GAME\nSAVE GAME\nOPTIONS\nQUIT\nThe gate is locked.\nYou hear footsteps.\n"},
    {'F', "KESTR.EXE", "Kestrane - lisez-moi\n\nTapez KESTR dans le repertoire du jeu pour commencer.\nLe CD doit rester dans le lecteur pendant la partie.\n",
     "NOUVELLE PARTIE\nCHARGER\nSAUVEGARDER\nOPTIONS\nQUITTER\nLa porte est fermee.\nVous entendez des pas.\n"},
    {'S', "KESTR.EXE", "Kestrane - leame\n\nEscriba KESTR en el directorio del juego para empezar.\nEl CD debe quedar en la unidad durante el juego.\n",
     "NUEVA PARTIDA\nCARGAR\nGUARDAR\nOPCIONES\nSALIR\nLa puerta esta cerrada.\nOyes pasos.\n"},
    {'I', "KESTR.EXE", "Kestrane - leggimi\n\nScrivete KESTR nella directory del gioco per iniziare.\nIl CD deve restare nel lettore durante il gioco.\n",
     "NUOVA PARTITA\nCARICA\nSALVA\nOPZIONI\nESCI\nIl cancello e chiuso.\nSenti dei passi.\n"},
    {'G', "ORLAVEN.EXE", "Orlaven - Liesmich\n\nStarten Sie das Spiel mit ORLAVEN im Spielverzeichnis.\nDie CD muss waehrend des Spiels im Laufwerk bleiben.\n",
     "NEUES SPIEL\nSPIEL LADEN\nSPIEL SICHERN\nOPTIONEN\nENDE\nDas Tor ist verschlossen.\nSie hoeren Schritte.\n"},
    {'D', "KESTR.EXE", "Kestrane - lees mij\n\nStart het spel door KESTR in te tikken in de spel-directory.\nDe CD moet tijdens het spelen in de speler blijven.\n",
     "NIEUW SPEL\nLADEN\nOPSLAAN\nOPTIES\nSTOPPEN\nDe poort is op slot.\nJe hoort voetstappen.\n"},
};

// A map: rows of tile numbers with runs, as level editors wrote them.
Bytes level_map(Random& r, int width, int height) {
    // Width and height take one byte each, so neither may exceed 255. Every cell adds two bytes: a
    // 64 by 64 map is 6 + 8192 = 8198 bytes long.
    Bytes map = {'K', 'M', 'A', 'P', static_cast<uint8_t>(width), static_cast<uint8_t>(height)};
    for (int y = 0; y < height; ++y) {
        uint8_t tile = static_cast<uint8_t>(r.next() % 16);
        for (int x = 0; x < width; ++x) {
            // About one cell in seven picks a new tile and the others repeat the last one, which
            // makes the runs. Each row starts with a fresh tile from 0 to 15.
            if (r.next() % 7 == 0)
                tile = static_cast<uint8_t>(r.next() % 48);
            map.push_back(tile);
            map.push_back(static_cast<uint8_t>(r.next() % 5 == 0 ? r.next() % 8 : 0));
        }
    }
    return map;
}

// Eight-bit unsigned sound: a few sines with a little noise. Smooth data
// like this is why the archive stores such files as differences.
Bytes voice(Random& r, int samples, double pitch) {
    Bytes v = {'K', 'V', 'O', 'C', 0x1A, 0, 0x11, 0x2B};
    double phase = 0;
    for (int i = 0; i < samples; ++i) {
        // The step swings between 0.7 and 1.3 times the pitch, so the tone slowly rises and falls.
        phase += pitch * (1.0 + 0.3 * std::sin(i / 900.0));
        // The amplitudes add up to 95 and the noise to 2 more, so samples stay within 128 - 97 =
        // 31 and 128 + 97 = 225 and never wrap round in a byte.
        double s = 60 * std::sin(phase) + 25 * std::sin(phase * 2.01) + 10 * std::sin(i / 40.0);
        // The cast comes before the subtraction because the draw is unsigned: 0 - 2 would
        // otherwise become 4294967294.
        s += static_cast<int>(r.next() % 5) - 2;
        v.push_back(static_cast<uint8_t>(128 + static_cast<int>(s)));
    }
    return v;
}

// Already-compressed data, such as animation frames: hardly packs at all.
Bytes noise(Random& r, int length) {
    // Each byte is bits 11 to 18 of one draw, so `length` draws are used up.
    Bytes b;
    for (int i = 0; i < length; ++i)
        b.push_back(static_cast<uint8_t>(r.next() >> 11));
    return b;
}

// A picture: 4 planes of 320x200 with a dithered gradient and shapes.
Bytes picture(Random& r) {
    // Each row is 40 bytes of 8 pixels, so the four planes take 4 * 200 * 40 = 32000 bytes after
    // the 8-byte header.
    Bytes p = {'K', 'P', 'I', 'C', 0x40, 0x01, 0xC8, 0x00};
    for (int plane = 0; plane < 4; ++plane)
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 40; ++x) {
                // The sum picks diagonal bands: 0 to 8 gives 0x55, 9 to 17 gives 0xAA, and so on.
                // The plane number shifts the bands, and about one byte in 23 is then replaced by
                // a random one.
                uint8_t bits = static_cast<uint8_t>(((y + x * 3 + plane * 17) / 9) % 2 ? 0xAA : 0x55);
                if (r.next() % 23 == 0)
                    bits = static_cast<uint8_t>(r.next());
                p.push_back(bits);
            }
    return p;
}

void write_game(char letter, int size, const fs::path& root) {
    const LanguageText* text = &texts[0];
    for (const auto& t : texts)
        if (t.letter == letter)
            text = &t;
    // The seed depends on the letter but not on the size, and all files draw from this one
    // generator in turn. A file therefore has the same bytes in every size that includes it.
    // Adding, removing or moving a generated file changes those written after it.
    Random r{0x1234567u + static_cast<uint32_t>(letter) * 31u};
    std::string code = letter == 'E' ? "ENG" : letter == 'F' ? "FRE"
                                           : letter == 'S'   ? "SPA"
                                           : letter == 'I'   ? "ITA"
                                           : letter == 'G'   ? "GER"
                                                             : "NL";
    put_text(root, "INSTALL.DAT", "path=D:\\\nsound=on\nmusic=on\nlanguage=" + code + "\ndetail=high\n");
    put_text(root, "README.TXT", text->readme);
    put_text(root, "TEXT/STRINGS.TXT", text->strings);
    put(root, text->program, noise(r, 24000));
    put(root, "DATA/LEVEL01.MAP", level_map(r, 64, 64));
    put(root, "SOUND/CLICK.VOC", voice(r, 3000, 0.9));
    // Sizes build on each other: 2 adds to the files of 1, and 3 adds to both. New files for a
    // larger size belong after the smaller size's, or they would shift its random data.
    if (size >= 2) {
        put(root, "DATA/LEVEL02.MAP", level_map(r, 96, 64));
        put(root, "DATA/LEVEL03.MAP", level_map(r, 96, 96));
        put(root, "GFX/TILES.PIC", picture(r));
        put(root, "GFX/EMPTY.PAL", {});
        put(root, "SOUND/INTRO.VOC", voice(r, 40000, 0.12));
    }
    if (size >= 3) {
        put(root, "DATA/LEVEL04.MAP", level_map(r, 128, 128));
        put(root, "GFX/TITLE.PIC", picture(r));
        put(root, "MOVIES/INTRO.ANM", noise(r, 180000));
        // Pitches run from 0.05 to 0.2. The fixed 0 in the name keeps two digits only while i
        // stays below 10.
        for (int i = 1; i <= 4; ++i)
            put(root, "SOUND/SPEECH/TALK0" + std::to_string(i) + ".VOC", voice(r, 50000, 0.05 * i));
        put(root, "SAVES/SLOT1.SAV", {});
    }
}

}  // namespace

int main(int argc, char** argv) {
    // An empty argument is refused by its first character, a NUL, which is neither in the letter
    // list nor at least '1'; the second character is then never read. Longer arguments fail on
    // that second character.
    if (argc != 4 || std::string("EFSIGD").find(argv[1][0]) == std::string::npos || argv[1][1] ||
        argv[2][0] < '1' || argv[2][0] > '3' || argv[2][1]) {
        std::fprintf(stderr, "usage: demo_files LETTER(EFSIGD) SIZE(1-3) FOLDER\n");
        return 2;
    }
    try {
        write_game(argv[1][0], argv[2][0] - '0', argv[3]);
    } catch (const std::exception& e) {
        // Also catches the exceptions std::filesystem throws when a folder cannot be made. Exit
        // code 1 means writing failed, 2 wrong arguments.
        std::fprintf(stderr, "demo_files: %s\n", e.what());
        return 1;
    }
    return 0;
}
