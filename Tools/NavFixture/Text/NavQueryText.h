#pragma once
// Queries that two navigation cores answer on the same mesh, as text: one
// request per line (a kind, then numbers: poly references and coordinates),
// one answer per line in the same order (the kind, then numbers). Each side
// computes its answers with its own core; the comparison reads both.
//
// Requests and the numbers of their answers:
//   straight sx sy sz ex ey ez n ref...   count, then x y z flag ref per corner
//   raycast ref sx sy sz ex ey ez         t nx ny nz count ref...
//   move ref sx sy sz ex ey ez            x y z count ref...
//   neighbourhood ref cx cy cz radius     count, then ref parent per polygon, by ref
//   walls ref | portals ref               count, then ax ay az bx by bz ref per segment
//   height ref x y z                      found h
//   nearest cx cy cz ex ey ez             ref x y z
//   path sx sy sz ex ey ez hx hy hz       verdict (0 complete, 1 partial, 2 none) polygons length
//   search sref eref sx sy sz ex ey ez    (timed only: the one-shot sliced search)
#include <iosfwd>
#include <string>
#include <vector>

struct NavQueryLine
{
    std::string kind;
    std::vector<double> numbers;

    float Float(size_t i) const { return float(numbers[i]); }
    unsigned int Ref(size_t i) const { return static_cast<unsigned int>(numbers[i]); }
};

// Floats are written so that they read back exactly.
std::string FormatNavQueryLine(const NavQueryLine& line);
bool ParseNavQueryLine(const std::string& text, NavQueryLine& line);

bool WriteNavQueryFile(const std::string& path, const std::vector<NavQueryLine>& lines);
bool ReadNavQueryFile(const std::string& path, std::vector<NavQueryLine>& lines);
std::vector<NavQueryLine> ParseNavQueryLines(const std::string& text);
