/*
 * Keeps the player's options in one table that both the help text and the check for unread
 * arguments walk, so a new row reaches both. The help spellings are not in the table; they have
 * their own test, which the start-up question and the check share. Nothing here acts on an option
 * or stores its value.
 */
#include "Runtime/Utilities/PlayerOptions.h"

#include "Runtime/Utilities/Word.h"

namespace
{
bool IsHelpOption(const char* argument)
{
    return StrICmp(argument, "-h") == 0 || StrICmp(argument, "-help") == 0 || StrICmp(argument, "--help") == 0;
}

// Table names have no dash, hence the comparison from the second character. The whole argument
// must match, so "-logfile=x" is not recognised. A lone "-" is no option.
bool IsPlayerOption(const std::string& argument)
{
    if (argument.size() < 2 || argument[0] != '-')
        return false;
    if (IsHelpOption(argument.c_str()))
        return true;
    for (const PlayerOption& option : GetPlayerOptions())
        if (StrICmp(argument.c_str() + 1, option.name) == 0)
            return true;
    return false;
}
} // namespace

const std::vector<PlayerOption>& GetPlayerOptions()
{
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    // An option without a value needs "" and not null, because the help text reads its first
    // character.
    static const std::vector<PlayerOption> options = {
        {"batchmode", "", "run without a window; the frames run headless"},
        {"automated", "", "no human is in control (as in batch mode, with a window)"},
        {"logfile", "<path>", "write the log to this file (without a path: to standard output)"},
        {"cleanedLogFile", "<path>", "also write the log's lines, without their sources, to this file"},
        {"force-gl-ref", "", "use the driver's software renderer"},
        {"popupwindow", "", "open the window without a frame"},
        {"show-screen-selector", "", "show the display set-up dialog before the game starts"},
        {"force-gfx-direct", "", "the graphics device runs directly, without a command queue"},
        {"force-gfx-st", "", "the graphics device runs through a command queue on the main thread"},
        {"force-gfx-mt", "", "the graphics device runs on a render thread"},
        {"force-opengl", "", "use OpenGL (the only device of this player)"},
        {"fmoddebuglevel", "<number>", "how much the audio system logs"},
        {"fmodprofiler", "", "start the audio system's profiler"},
        {"replay", "<file>", "replay a recorded session, then quit"},
        {"disableScreenshots", "", "take no screenshots while recording or replaying"},
        {"normalPlaybackSpeed", "", "replay at the recorded speed instead of as fast as possible"},
    };
    return options;
}

// Starts at 1 to skip the program path; with no further arguments the answer is false.
bool AsksForPlayerHelp(int argc, const char* const* argv)
{
    for (int i = 1; i < argc; ++i)
        if (IsHelpOption(argv[i]))
            return true;
    return false;
}

std::string PlayerHelpText()
{
    std::string text = "Options of the player:\n";
    for (const PlayerOption& option : GetPlayerOptions())
    {
        std::string usage = std::string("  -") + option.name;
        if (*option.value)
            usage += std::string(" ") + option.value;
        // Pads the usage to 30 characters so that the descriptions line up: "  -batchmode" has 12
        // and gets 18 spaces. A usage of 30 or more gets two spaces, so it never runs into its
        // description.
        if (usage.size() < 30)
            usage.resize(30, ' ');
        else
            usage += "  ";
        text += usage + option.what + "\n";
    }
    text += "  -h, -help, --help            print these options and quit\n"
            "A game's scripts may read options of their own. The sample game's:\n"
            "  -play                        start straight in the game\n"
            "  -host [-port <port>]         make a game a second player joins (port 25001 unless given)\n"
            "  -connect <address> [-port <port>]  join a game\n"
            "  -quit-after-frames <number>  quit once the session has run this many frames\n";
    return text;
}

// Order and duplicates are kept: "-batchmode", "-foo", "bar", "-" gives just "-foo".
std::vector<std::string> ArgumentsThePlayerDoesNotRead(const std::vector<std::string>& arguments)
{
    std::vector<std::string> unknown;
    for (const std::string& argument : arguments)
        if (argument.size() > 1 && argument[0] == '-' && !IsPlayerOption(argument))
            unknown.push_back(argument);
    return unknown;
}
