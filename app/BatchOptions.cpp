/*
 * Turns the command line into one BatchOptions and prints the help from the same table, kOptions,
 * so an option's parsing and its help text change together. ParseBatchOptions walks the words,
 * finds each option's row and lets the row's apply function store the value, mostly as typed text.
 * Because --units may stand after the lengths it governs, lengths are converted and the options
 * checked against each other only after the last word is read. A refusal leaves as UsageError; the
 * helpers write the reason, and the parsing loop puts the option's name in front where it is not
 * there yet.
 */
#include "app/BatchOptions.h"

#include <sstream>
#include <stdexcept>
#include <utility>

#include "engine/NumberText.h"
#include "exact/ExactJob.h"
#include "text/RateText.h"
#include "toolpath/QuotedLine.h"

namespace {

// The blank line at the end parts this text from the option rows that BatchHelpText puts straight
// after it.
const char kUsage[] = R"(Usage: carvemark-batch PICTURE -o OUT.nc [options]
       carvemark-batch PICTURE --edit EDIT --save-picture OUT.bmp [options]
       carvemark-batch --no-picture -o OUT.nc [options]
       carvemark-batch --program FILE.nc [-o OUT.nc] [options]

Turns a BMP, JPEG or PNG picture into the CNC program that Make NC makes in the window, and
writes it exactly as Save CNC does. Darker pixels are cut deeper.

)";

const char kClosing[] = R"(
Texts T are read as the window's boxes read them: full stop as decimal separator, an optional
exponent. Exit status: 0 done; 1 error (no output file is written or changed); 3 the program
reached 1,000,000 lines and was cut short (the files are written, the program ending with the
retract and stop lines). Interrupted (Ctrl-C, SIGTERM), the job stops at its next turn, no file
is written or changed, and the tool ends by that signal.
)";

// The column where the help texts start, and the width they are wrapped to.
constexpr size_t kHelpColumn = 22;
// Counted from the left edge, so it includes the kHelpColumn blanks: a help line holds at most 96
// - 22 = 74 characters of text.
constexpr size_t kHelpWidth = 96;

// A job text (a box of the window): refused when it does not convert, where the window's box
// would put its fallback back.
template <JobBox box> void JobText(BatchOptions &o, const std::string &text)
{
    // The message starts with a colon because ParseBatchOptions puts the option in front without a
    // blank then: --size-x: "abc" is not a number.
    if (!StrToFloat(text)) {
        throw UsageError(": \"" + QuotedLine(text) + "\" is not a number.");
    }
    // The text itself is kept, not the number, since its unit may not be known yet. The entry in
    // typedBoxes stops the starting texts from replacing it once all options are read.
    o.texts.job.texts[box] = text;
    o.typedBoxes.insert(box);
}

// A feed or speed text: written as typed, so it must be a plain decimal number a controller
// reads as meant (a feed of 0 is refused once all options are read, unless --anyway).
template <JobBox box> void RateText(BatchOptions &o, const std::string &text)
{
    // RateTextRefusal takes the option's name for its message, so the name is chosen here from the
    // box; only the --feed and --speed rows use this template.
    const char *name = box == JobBox::Feed ? "--feed" : "--speed";
    if (const std::string why = RateTextRefusal(text, name, box == JobBox::Feed, QuotedLine(text));
        !why.empty()) {
        throw UsageError(why);
    }
    // Apart from the blanks around it the text stays as typed, since it goes into the program as
    // it is.
    o.texts.job.texts[box] = std::string(TrimmedBlanks(text));
    o.typedBoxes.insert(box);
}

// A number typed for a machine convention, from low to high; unit names it in the error.
double MachineNumber(const std::string &text, double low, double high, const std::string &unit)
{
    const std::optional<long double> value = StrToFloat(text);
    // The range test is written as a negated "inside", not as "below or above", so that a NaN, for
    // which every comparison is false, is refused too. Both ends of the range are allowed.
    if (!value || !(double(*value) >= low && double(*value) <= high)) {
        std::ostringstream range;
        // With seconds as the unit this reads "0 to 3600 seconds"; with an empty unit the blank is
        // left out as well, giving "0 to 1000".
        range << low << " to " << high << (unit.empty() ? "" : " ") << unit;
        throw UsageError("takes a number from " + range.str() + ", not \"" + QuotedLine(text) +
                         "\".");
    }
    return double(*value);
}

// A file name that must not be empty.
std::string FileName(const std::string &text)
{
    // An empty name has to be refused here, because the checks in ParseBatchOptions take an empty
    // file name to mean that the option was not given.
    if (text.empty()) {
        throw UsageError("needs a file name.");
    }
    return text;
}

// The value parse gives for text; its refusal becomes a usage error.
int Checked(int (*parse)(const std::string &), const std::string &text)
{
    // The option loop catches only UsageError to add the option's name, and std::invalid_argument
    // is not one, so the parsers shared with other code are wrapped here.
    try {
        return parse(text);
    } catch (const std::invalid_argument &e) {
        throw UsageError(e.what());
    }
}

// One of the named values, listed in the error in the order given.
template <typename T>
T Choice(const std::string &text, const std::vector<std::pair<std::string, T>> &choices)
{
    std::string names;
    for (size_t i = 0; i < choices.size(); ++i) {
        if (choices[i].first == text) {
            return choices[i].second;
        }
        // The list for the error grows during the search and is dropped on a match. Three choices
        // give "none, end or ball", two give "in or mm", and a single one stands alone.
        names += (i == 0 ? "" : i + 1 == choices.size() ? " or " : ", ") + choices[i].first;
    }
    throw UsageError("takes " + names + ", not \"" + QuotedLine(text) + "\".");
}

// A roughing setting as typed: a length in the unit of --units, the step-over, or a feed written
// as typed; parsed, converted and checked with the others once all options are read.
// The option that types each roughing setting, for its messages.
const char *RoughingOptionName(RoughingBox box)
{
    // Indexed by the box's number, so the names must stand in the order of the RoughingBox values;
    // a wrong order would blame the wrong option in a message.
    static const char *const names[kRoughingBoxes] = {
        "--rough-cutter",    "--rough-layer", "--stock",      "--rough-stepover",
        "--rough-clearance", "--rough-feed",  "--plunge-feed"};
    return names[int(box)];
}

// The box is a template argument because BatchOption::apply is a plain function pointer: it can
// carry no data, so each table row needs a function of its own.
template <RoughingBox box> void RoughingText(BatchOptions &o, const std::string &v)
{
    if (KindOf(box) == RoughingBoxKind::Feed) {
        // A feed text is written as typed, so it must be a plain decimal number too.
        if (const std::string why =
                RateTextRefusal(v, RoughingOptionName(box), true, QuotedLine(v));
            !why.empty()) {
            throw UsageError(why);
        }
        o.roughingTexts[box] = std::string(TrimmedBlanks(v));
    } else {
        // A length or the step-over is not even tested for being a number here;
        // BuildRoughingSettings does that later and reports the box, which ParseBatchOptions turns
        // into a message.
        o.roughingTexts[box] = v;
    }
    // Remembers that some roughing setting was typed, so that one given without --rough-output or
    // --rough-program can be refused instead of being silently ignored.
    o.roughing.typed = true;
}

// Must stay above kOptions: the table keeps the pointer from c_str(), and objects at this level of
// one source file are initialised in the order they are defined. Being const and static, the
// string keeps that pointer valid until the program ends.
const std::string kEditHelp =
    std::string("change the picture before Make NC as the Image Edit menu does: ") +
    kBatchEditNames + "; give it again for more edits, applied in the order given";

// Each row holds name, alias, value word, help, default and apply. An empty value word makes the
// option a switch, and the parser then leaves the next word alone. The default is only text for
// --help: the real one is set elsewhere, such as 150 for the threshold in BatchOptions, so both
// must be changed together.
const std::vector<BatchOption> kOptions = {
    {"--output", "-o", "FILE", "the CNC program file to write", "",
     [](BatchOptions &o, const std::string &v) { o.output = FileName(v); }},
    {"--no-picture", "", "", "run without a picture (every point reads white)", "",
     [](BatchOptions &o, const std::string &) { o.noPicture = true; }},
    {"--units", "", "UNIT",
     "in (inches) or mm (millimetres): the unit of the sizes, depth, cutter, feeds, travel "
     "height, tolerance and roughing lengths typed here, of the programs (G20 or G21) and of "
     "the messages; the job itself runs in inches and, in mm, its numbers are converted and "
     "written with at most three decimals",
     "in",
     [](BatchOptions &o, const std::string &v) {
         // Only the choice is stored; nothing typed before it is converted here, which lets
         // --units stand anywhere on the command line.
         o.texts.job.conventions.unit =
             Choice<ProgramUnit>(v, {{"in", ProgramUnit::Inch}, {"mm", ProgramUnit::Millimetre}});
     }},
    {"--size-x", "", "T", "width of the machined area", "4 in, 101.6 mm", JobText<JobBox::SizeX>},
    {"--size-y", "", "T", "height of the machined area", "2.5 in, 63.5 mm", JobText<JobBox::SizeY>},
    {"--depth", "", "T", "full cut depth", "0.2 in, 5.08 mm", JobText<JobBox::CutDepth>},
    {"--size-from-heightmap", "", "",
     "take the size and depth from the picture's text chunks, as --heightmap writes them: the "
     "area its cells cover and its depth (in place of --size-x, --size-y and --depth), so a "
     "simulated relief is carved again at its own size",
     "", [](BatchOptions &o, const std::string &) { o.sizeFromHeightmap = true; }},
    {"--cutter", "", "T", "cutter diameter", "0.125 in, 3.175 mm", JobText<JobBox::CutterDiameter>},
    {"--feed", "", "T",
     "feed per minute, written as typed: digits with at most one full stop, above 0 (see "
     "--anyway)",
     "15 in, 381 mm", RateText<JobBox::Feed>},
    {"--speed", "", "T",
     "spindle speed, RPM, written as typed: digits with at most one full stop, above 0", "1800",
     RateText<JobBox::Speed>},
    {"--anyway", "", "",
     "make the programs even with a feed of 0, which a machine cannot run (the window's \"Make it "
     "anyway\")",
     "", [](BatchOptions &o, const std::string &) { o.anyway = true; }},
    {"--along", "", "N", "steps per cutter diameter along a pass, 3 to 12", "3",
     [](BatchOptions &o, const std::string &v) {
         // WholeNumberOption puts the option's name into its message, so the parsing loop finds it
         // at the start and does not add it again.
         o.texts.alongDivisor = WholeNumberOption("--along", v, 3, 12);
     }},
    {"--across", "", "N", "passes per cutter diameter, 2 to 12", "3",
     [](BatchOptions &o, const std::string &v) {
         o.texts.acrossDivisor = WholeNumberOption("--across", v, 2, 12);
     }},
    {"--offset", "", "MODE", "none, end (end mill offset) or ball (ball mill offset)", "none",
     [](BatchOptions &o, const std::string &v) {
         // The offset mode is kept as a number: 0 none, 1 end mill, 2 ball mill.
         o.texts.offsetMode = Choice<int>(v, {{"none", 0}, {"end", 1}, {"ball", 2}});
     }},
    {"--dwell", "", "S",
     "a pause of S seconds after the spindle starts (G04 P), for it to come up to speed", "none",
     [](BatchOptions &o, const std::string &v) {
         // 0 is accepted and means no pause; the later check against --program therefore looks for
         // a value above 0.
         o.texts.job.conventions.dwellSeconds = MachineNumber(v, 0, 3600, "seconds");
     }},
    {"--travel-height", "", "T",
     "the height the cutter rises to at the start of each sweep and at the end, in the unit of "
     "--units",
     "0.2 in at a sweep's start, 0.99 in at the end",
     [](BatchOptions &o, const std::string &v) { o.travelHeight = MachineNumber(v, 0, 1000, ""); }},
    {"--zero", "", "WHERE",
     "where the work zero lies, every X and Y of the program measured from it: lower-left, "
     "centre or upper-left of the area",
     "lower-left",
     [](BatchOptions &o, const std::string &v) {
         o.texts.job.conventions.zero = Choice<WorkZero>(v, {{"lower-left", WorkZero::LowerLeft},
                                                             {"centre", WorkZero::Centre},
                                                             {"upper-left", WorkZero::UpperLeft}});
     }},
    {"--exact", "", "",
     "exact compensation: the whole cutter of --offset end or ball over every pixel under it, "
     "never below the picture",
     "", [](BatchOptions &o, const std::string &) { o.texts.exact = true; }},
    {"--tolerance", "", "T",
     "with --exact: how far above the picture's relief the cut may stay, in the unit of --units: "
     "0.0002 to 1 in, 0.00508 to 25.4 mm",
     "0.001 in, 0.0254 mm",
     [](BatchOptions &o, const std::string &v) {
         // The text is kept until the finishing request is built. The flag beside it records that
         // the option was given at all, for the check that it comes with --exact.
         o.texts.tolerance = v;
         o.toleranceGiven = true;
     }},
    {"--n-codes", "", "", "number the lines with N-words", "",
     [](BatchOptions &o, const std::string &) { o.texts.nCodes = true; }},
    {"--g01-repeat", "", "", "write G01 on every feed line", "",
     [](BatchOptions &o, const std::string &) { o.texts.repeatG01 = true; }},
    {"--no-horizontal", "", "", "leave out the passes along X", "",
     [](BatchOptions &o, const std::string &) { o.texts.horizontal = false; }},
    {"--no-vertical", "", "", "leave out the passes along Y", "",
     [](BatchOptions &o, const std::string &) { o.texts.vertical = false; }},
    {"--preview", "", "FILE",
     "also draw the millcut picture and write it to FILE as Save Millcut Picture does (a 1600 x "
     "1200 black-and-white BMP, whatever the extension)",
     "", [](BatchOptions &o, const std::string &v) { o.preview = FileName(v); }},
    {"--tilt", "", "N", "tilt of the millcut picture, whole degrees from 0 to 90", "30",
     [](BatchOptions &o, const std::string &v) {
         o.texts.tiltDegrees = WholeNumberOption("--tilt", v, 0, 90);
     }},
    {"--edit", "", "EDIT", kEditHelp.c_str(), "",
     [](BatchOptions &o, const std::string &v) { o.editTexts.push_back(v); }},
    {"--threshold", "", "N", "threshold level of the threshold edits, 0 to 255", "150",
     [](BatchOptions &o, const std::string &v) {
         o.threshold = WholeNumberOption("--threshold", v, 0, 255);
     }},
    {"--save-picture", "", "FILE",
     "write the picture after the edits as Save Picture does (a BMP in the picture's own "
     "layout, whatever the extension); without -o no program is made",
     "", [](BatchOptions &o, const std::string &v) { o.savePicture = FileName(v); }},
    {"--machine", "", "FILE",
     "the machine's GRBL settings for the machining time, as \"$$\" prints them",
     "GRBL's Shapeoko 3 profile",
     [](BatchOptions &o, const std::string &v) { o.toolpath.machineFile = FileName(v); }},
    {"--program", "", "FILE.nc",
     "read this program in place of a picture: its machining time, and with -o the program "
     "written again",
     "", [](BatchOptions &o, const std::string &v) { o.toolpath.programFile = FileName(v); }},
    {"--dialect", "", "grbl",
     "write the program in the form GRBL 1.1 takes: the first line without G80, no \" %\" line", "",
     [](BatchOptions &o, const std::string &v) {
         // With one choice in the list the refusal reads: --dialect takes grbl, not "x".
         o.toolpath.grblDialect = Choice<bool>(v, {{"grbl", true}});
     }},
    {"--estimate-only", "", "", "print the machining time without writing a program file", "",
     [](BatchOptions &o, const std::string &) { o.toolpath.estimateOnly = true; }},
    {"--relief", "", "FILE.png",
     "simulate the program and write the carved surface, shaded (light from the upper left); "
     "the figures go to stderr as \"key: value\" lines",
     "", [](BatchOptions &o, const std::string &v) { o.relief.relief = FileName(v); }},
    {"--heightmap", "", "FILE.png",
     "write the simulated surface as a 16-bit grayscale PNG (white the top of the block, black "
     "the full depth)",
     "", [](BatchOptions &o, const std::string &v) { o.relief.heightmap = FileName(v); }},
    {"--difference", "", "FILE.png",
     "write where the simulated surface lies deeper (red) or higher (blue) than the picture "
     "asks by more than 0.001 in",
     "", [](BatchOptions &o, const std::string &v) { o.relief.difference = FileName(v); }},
    {"--relief-cells-per-inch", "", "N", "cells per inch of the simulation, 1 to 100000",
     "the picture's, within 4,000,000 cells; 200 without a picture",
     [](BatchOptions &o, const std::string &v) {
         o.relief.cellsPerInch = Checked(ParseReliefCellsPerInch, v);
     }},
    {"--sim-cutter", "", "SHAPE", "flat or ball", "ball with --offset ball, otherwise flat",
     [](BatchOptions &o, const std::string &v) { o.relief.cutter = Checked(ParseSimCutter, v); }},
    {"--compare", "", "PICTURE", "with --program: the picture the simulated surface is held to", "",
     [](BatchOptions &o, const std::string &v) { o.relief.compare = FileName(v); }},
    {"--rough-output", "", "FILE",
     "also make the roughing program and write it to FILE: a flat end mill removes the bulk in "
     "layers from the top down, leaving the stock over the relief for the finishing program of -o",
     "", [](BatchOptions &o, const std::string &v) { o.roughing.output = FileName(v); }},
    {"--rough-cutter", "", "T", "diameter of the roughing cutter (a flat, centre-cutting end mill)",
     "0.25 in, 6.35 mm", RoughingText<RoughingBox::CutterDiameter>},
    {"--rough-layer", "", "T", "depth of a roughing layer", "0.05 in, 1.27 mm",
     RoughingText<RoughingBox::LayerDepth>},
    {"--stock", "", "T", "stock the roughing leaves over the relief", "0.01 in, 0.254 mm",
     RoughingText<RoughingBox::Stock>},
    {"--rough-stepover", "", "F", "distance between roughing passes, a fraction of its cutter",
     "0.4", RoughingText<RoughingBox::StepOver>},
    {"--rough-clearance", "", "T",
     "how far over what is left the roughing cutter moves between the stretches it cuts",
     "0.02 in, 0.508 mm", RoughingText<RoughingBox::Clearance>},
    {"--rough-feed", "", "T", "roughing feed per minute, written as typed", "the --feed text",
     RoughingText<RoughingBox::Feed>},
    {"--plunge-feed", "", "T",
     "feed of the roughing cutter entering material from above, written as typed",
     "half the roughing feed", RoughingText<RoughingBox::PlungeFeed>},
    {"--rough-relief", "", "FILE.png",
     "simulate the roughing and the finishing program on one block and write the block after "
     "the roughing, shaded; the figures of both go to stderr (the other relief options show the "
     "block after both)",
     "", [](BatchOptions &o, const std::string &v) { o.roughing.relief = FileName(v); }},
    {"--rough-program", "", "FILE.nc",
     "with --program: a roughing program simulated before it on the same block, with a flat "
     "cutter of --rough-cutter",
     "", [](BatchOptions &o, const std::string &v) { o.roughing.program = FileName(v); }},
    {"--version", "", "", "show the version and end", "",
     [](BatchOptions &o, const std::string &) { o.version = true; }},
    {"--help", "-h", "", "show this text", "",
     [](BatchOptions &o, const std::string &) { o.help = true; }},
};

const BatchOption *FindOption(const std::string &word)
{
    // The whole word has to match, so --size-x=4 is not found and ends as an unknown option; a
    // value must be a word of its own. The pointer returned leads into the constant table and
    // stays valid.
    for (const BatchOption &option : kOptions) {
        if (word == option.name || word == option.alias) {
            return &option;
        }
    }
    return nullptr;
}

// text broken into lines of at most width characters at blanks, each but the first indented.
std::string Wrapped(const std::string &text, size_t column, size_t width)
{
    std::istringstream words(text);
    std::string out;
    std::string word;
    // The count starts at column because the caller has already filled the first line up to there;
    // length equal to column thus means that the line has no word yet.
    size_t length = column;
    while (words >> word) {
        // The 1 is the blank before the word. At width 96 and length 90 a word of 5 characters
        // still fits (96), one of 6 goes to the next line (97). A word too long for any line is
        // not split but stands alone on its line, since an empty line never breaks.
        if (length > column && length + 1 + word.size() > width) {
            out += "\n" + std::string(column, ' ');
            length = column;
        } else if (length > column) {
            out += ' ';
            ++length;
        }
        out += word;
        length += word.size();
    }
    return out;
}

} // namespace

FinishingRequest BatchFinishingRequest(const FinishingTexts &texts)
{
    FinishingBuild build = BuildFinishingRequest(texts, kBatchNames);
    // A build without a request carries the reason in refusal. The result is dereferenced only
    // after this test.
    if (!build.request) {
        throw UsageError(build.refusal);
    }
    return *build.request;
}

int WholeNumberOption(const std::string &option, const std::string &text, int low, int high)
{
    int value = 0;
    // Three digits cover the largest limit used in the table, 255. Leading zeros count towards
    // them: "007" gives 7, but "0012" is refused. A sign, a blank or a full stop makes the text
    // invalid, and so does an empty text.
    bool ok = !text.empty() && text.size() <= 3;
    for (char c : text) {
        ok = ok && c >= '0' && c <= '9';
        value = value * 10 + (c - '0');
    }
    if (!ok || value < low || value > high) {
        throw UsageError(option + " takes a whole number from " + std::to_string(low) + " to " +
                         std::to_string(high) + ", not \"" + QuotedLine(text) + "\".");
    }
    return value;
}

const std::vector<BatchOption> &BatchOptionTable()
{
    // A reference to the one table that parsing uses too, so a caller sees exactly the options
    // that are accepted.
    return kOptions;
}

std::string BatchHelpText()
{
    std::string text = kUsage;
    for (const BatchOption &option : kOptions) {
        std::string names = "  ";
        // The table's strings are empty rather than null when there is nothing to show, so looking
        // at the first character is enough; a null pointer in a new row would break this test.
        if (*option.alias) {
            names += std::string(option.alias) + ", ";
        }
        names += option.name;
        if (*option.argument) {
            names += std::string(" ") + option.argument;
        }
        std::string help = option.help;
        // The default is added before wrapping, so that it is broken into lines together with the
        // help text.
        if (*option.byDefault) {
            help += std::string(" (default ") + option.byDefault + ")";
        }
        // At least one blank must part the names from the help. "  --size-x T" has 12 characters
        // and gets 10 blanks; "  --size-from-heightmap" has 23, so its help starts on the next
        // line, under the same column.
        names += names.size() + 1 > kHelpColumn ? "\n" + std::string(kHelpColumn, ' ')
                                                : std::string(kHelpColumn - names.size(), ' ');
        text += names + Wrapped(help, kHelpColumn, kHelpWidth) + "\n";
    }
    return text + kClosing;
}

BatchOptions ParseBatchOptions(const std::vector<std::string> &args)
{
    // The work below runs in a fixed order: read the words, fill in the starting texts, convert
    // lengths, build the finishing and roughing settings, then check which input and output were
    // named. The first refusal ends it, so the order also decides which message appears when
    // several things are wrong.
    BatchOptions o;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string &arg = args[i];
        if (const BatchOption *option = FindOption(arg)) {
            std::string value;
            // The word after an option that takes a value is taken whatever it looks like, so a
            // negative number can be given, and "-o --help" names a file "--help". The increment
            // keeps the loop from reading that word again.
            if (*option->argument) {
                if (i + 1 >= args.size()) {
                    throw UsageError(arg + " needs a value.");
                }
                value = args[++i];
            }
            try {
                option->apply(o, value);
            } catch (const UsageError &e) {
                // The appliers say what is wrong; the option is named here.
                const std::string why = e.what();
                // Three forms are joined here: "needs a file name." gets the option and a blank, a
                // text starting with a colon gets the option alone, and one already starting with
                // the option stays as it is. The option is named as typed, so an alias appears as
                // "-o".
                throw UsageError(why.rfind(arg, 0) == 0 ? why
                                                        : arg + (why[0] == ':' ? "" : " ") + why);
            }
        } else if (arg.size() > 1 && arg[0] == '-') {
            // A lone "-" is not taken for an option because of the length test; it counts as a
            // picture name.
            throw UsageError("Unknown option " + QuotedLine(arg) + " (see --help).");
        } else if (o.picture.empty()) {
            o.picture = arg;
        } else {
            throw UsageError("Only one picture can be given; \"" + arg + "\" is one too many.");
        }
    }
    // Help and version need no picture or output file, so they return before the checks below. A
    // bad word anywhere on the line is still refused, since the loop reads all of them first.
    if (o.help || o.version) {
        return o;
    }
    // The boxes not typed start as the window's starting texts in the unit chosen.
    MakeNcInputs &job = o.texts.job;
    // Final only now that every word has been read; all conversions below rely on it.
    const ProgramUnit unit = job.conventions.unit;
    for (const auto &[box, text] : StartingTexts(unit)) {
        // With --units mm --size-x 50 the width stays 50 and the other boxes get the starting
        // texts for millimetres.
        if (o.typedBoxes.count(box) == 0) {
            job.texts[box] = text;
        }
    }
    o.relief.unit = unit == ProgramUnit::Millimetre ? LengthUnit::Millimetre : LengthUnit::Inch;
    // An edit's lengths are typed in the unit, as the size boxes are.
    for (const std::string &text : o.editTexts) {
        try {
            // Smooth's largest radius is 0.25 in, handed over in the unit typed: 6.35 with --units
            // mm.
            o.edits.push_back(ParseBatchEdit(text, InUnit(0.25, unit)));
        } catch (const std::invalid_argument &e) {
            // These texts are parsed after the option loop, which would otherwise have added the
            // name, so it is added here.
            throw UsageError(std::string("--edit ") + e.what());
        }
    }
    if (o.travelHeight) {
        // The conventions hold the height in inches. When the option was not given they are left
        // alone, which keeps the usual heights.
        job.conventions.travelHeight = InchesOf(*o.travelHeight, unit);
    }
    if (!o.toolpath.programFile.empty() &&
        (job.conventions.dwellSeconds > 0 || job.conventions.travelHeight)) {
        throw UsageError("--dwell and --travel-height shape the program Make NC writes; they "
                         "cannot go with --program.");
    }
    // A feed of 0 writes a program whose cutting moves a machine cannot run.
    if (!o.anyway) {
        // Roughing feeds that were not typed become empty texts and are skipped below; --feed
        // always has a text by now, typed or from the starting texts.
        const struct {
            const char *name;
            std::string text;
        } feeds[] = {{"--feed", o.texts.job.texts[JobBox::Feed]},
                     {"--rough-feed", o.roughingTexts[RoughingBox::Feed].value_or("")},
                     {"--plunge-feed", o.roughingTexts[RoughingBox::PlungeFeed].value_or("")}};
        for (const auto &feed : feeds) {
            // The name comparison compares pointers and holds just for the first row, --feed,
            // which is checked in every case. The two roughing feeds count only when a roughing is
            // wanted.
            if (!feed.text.empty() && IsZeroRate(feed.text) &&
                (feed.name == feeds[0].name || o.roughing.Wanted())) {
                throw UsageError(std::string(feed.name) + " is " + feed.text +
                                 ": a machine cannot run the program's cutting moves at it; "
                                 "give --anyway to make the program all the same.");
            }
        }
    }
    if (o.toleranceGiven && !o.texts.exact) {
        throw UsageError("--tolerance goes with --exact.");
    }
    // Has to follow the filling in of the starting texts, as the request is built from all boxes.
    // It is also built with --program, so a bad size or depth is refused there too.
    o.finishing = BatchFinishingRequest(o.texts);
    if (!o.roughing.output.empty() && !o.toolpath.programFile.empty()) {
        throw UsageError("--rough-output makes a roughing from a picture; it cannot go with "
                         "--program (use --rough-program to simulate one read from a file).");
    }
    if (!o.roughing.output.empty() && o.toolpath.estimateOnly) {
        throw UsageError("--rough-output writes the roughing program; it cannot go with "
                         "--estimate-only, which writes no program.");
    }
    if (!o.roughing.program.empty() && o.toolpath.programFile.empty()) {
        throw UsageError("--rough-program goes with --program, the finishing program.");
    }
    // Neither a roughing to make nor one to read: any typed setting, or --rough-relief, would have
    // no effect, so it is refused.
    if (o.roughing.output.empty() && o.roughing.program.empty() &&
        (o.roughing.typed || !o.roughing.relief.empty())) {
        throw UsageError("The roughing options go with --rough-output (or --rough-program).");
    }
    // The roughing's settings: the defaults with what was typed over them (lengths in the unit).
    const RoughingSettingsBuild roughing =
        BuildRoughingSettings(RoughingSettings(), o.roughingTexts, unit);
    // The box reported is taken to have a typed text, which is dereferenced for the message. This
    // case comes before the general refusal because it names the option and quotes the text.
    if (roughing.notANumber) {
        throw UsageError(std::string(RoughingOptionName(*roughing.notANumber)) + ": \"" +
                         *o.roughingTexts[*roughing.notANumber] + "\" is not a number.");
    }
    if (!roughing.settings) {
        throw UsageError(roughing.refusal);
    }
    o.roughing.settings = *roughing.settings;
    // A program needs neither a picture nor an output file, so this branch returns before those
    // checks: --program alone is enough to get its machining time.
    if (!o.toolpath.programFile.empty()) {
        if (!o.picture.empty() || o.noPicture || !o.edits.empty() || !o.savePicture.empty() ||
            !o.preview.empty() || o.sizeFromHeightmap) {
            throw UsageError("--program reads a program in place of a picture; it cannot go "
                             "with a picture, --no-picture, --edit, --save-picture, --preview or "
                             "--size-from-heightmap.");
        }
        return o;
    }
    // This test and the next leave exactly one of the two: a picture name or --no-picture.
    if (o.picture.empty() && !o.noPicture) {
        throw UsageError("No picture given (name one, or use --no-picture; see --help).");
    }
    if (!o.picture.empty() && o.noPicture) {
        throw UsageError("Give either a picture or --no-picture, not both.");
    }
    if (o.noPicture && o.sizeFromHeightmap) {
        throw UsageError(
            "--size-from-heightmap reads the picture; it cannot go with --no-picture.");
    }
    if (o.noPicture && !o.savePicture.empty()) {
        throw UsageError("--save-picture needs a picture; it cannot go with --no-picture.");
    }
    // --save-picture, --estimate-only, a relief output or a roughing each give the run something
    // to do without -o. --preview does not count, so giving it alone is refused.
    if (o.output.empty() && o.savePicture.empty() && !o.toolpath.estimateOnly &&
        !o.relief.Wanted() && !o.roughing.Wanted()) {
        throw UsageError("No output file given (-o OUT.nc).");
    }
    return o;
}
