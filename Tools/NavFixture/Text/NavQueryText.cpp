/*
 * Turns query lines into text and back, one per row, with the file functions built on the string
 * ones. A row that does not parse still yields an entry, so positions hold.
 */
#include "Tools/NavFixture/Text/NavQueryText.h"

#include <cstdio>
#include <fstream>
#include <sstream>

std::string FormatNavQueryLine(const NavQueryLine& line)
{
    std::string out = line.kind;
    char buffer[32];
    for (double v : line.numbers)
    {
        // 17 significant digits restore a double exactly. The longest result, such as
        // -1.7976931348623157e+308 with its leading space, fits the buffer.
        std::snprintf(buffer, sizeof(buffer), " %.17g", v);
        out += buffer;
    }
    return out;
}

bool ParseNavQueryLine(const std::string& text, NavQueryLine& line)
{
    std::istringstream in(text);
    line = NavQueryLine();
    if (!(in >> line.kind))
        return false;
    double v;
    while (in >> v)
        line.numbers.push_back(v);
    // The loop also stops at text that is no number: "walls 12 x" returns false, with 12 already
    // stored in the line.
    return in.eof();
}

bool WriteNavQueryFile(const std::string& path, const std::vector<NavQueryLine>& lines)
{
    std::ofstream out(path);
    for (const NavQueryLine& line : lines)
        out << FormatNavQueryLine(line) << '\n';
    return bool(out);
}

std::vector<NavQueryLine> ParseNavQueryLines(const std::string& text)
{
    std::vector<NavQueryLine> lines;
    std::istringstream in(text);
    std::string row;
    while (std::getline(in, row))
    {
        NavQueryLine line;
        if (!ParseNavQueryLine(row, line))
            line.kind = "?"; // kept, so answers stay in step with their requests
        lines.push_back(line);
    }
    return lines;
}

bool ReadNavQueryFile(const std::string& path, std::vector<NavQueryLine>& lines)
{
    std::ifstream in(path);
    if (!in)
        return false;
    std::stringstream text;
    text << in.rdbuf();
    lines = ParseNavQueryLines(text.str());
    return true;
}
