/*
 * Holds the fixed usage text of the command-line program. main writes it to standard error with
 * exit status 2 when no argument is given, and to standard output with status 0 for --help.
 */
#include "cli/cli_options.h"

namespace vz::cli {

// Builds the same text anew on each call from one raw string literal. Nothing in it depends on the
// parsed options, a settings file or the environment, so the defaults and ranges it names are only
// what the text says. Keep them in step with the parser and the engine by hand when either
// changes.
std::string HelpText() {
  // The HELP delimiter lets the text hold quotes and parentheses, such as the paper name example,
  // without escapes. It starts at "Usage" with no leading newline and ends with one, so fputs
  // leaves the terminal on a fresh line. The listed exit codes are those main returns as
  // kExitConverted (0), kExitSomeFailed (1), kExitUsage (2) and kExitRunError (3). The status line
  // it describes is the one Run prints from the view after the run, so a change on either side
  // needs the other changed with it.
  return R"HELP(Usage: vuzuzavarid-cli [OPTIONS] FILE|FOLDER...

Converts CAD drawings (DWG, DXF, DWF) to DWG, DXF, DWF, PDF, JPEG, BMP, PNG or TIFF,
one file after another, as the desktop wizard does. A path whose extension matches the
input format is taken as a file; any other path is searched as a folder, recursively
(hidden folders and links to folders are not searched).

Input and output:
  --input-format dwg|dxf|dwg+dxf|dwf   which files are taken and how they are opened
                                       (default dwg; dwf files are imported)
  --target dwg|dxf|dwf|pdf|jpeg|bmp|png|tiff
                                       the output format (default dwg; jpg and tif
                                       are accepted too)
  --release R      DWG/DXF release: dwg2007 dwg2004 dwg2000 dwg14 dwg13 dwg12
                   dxf2007 dxf2004 dxf2000 dxf14 dxf12 dxf10 dxf9. Without it,
                   --target dwg or dxf means the 2000 release of that kind; without
                   --target, the release chooses the target
  --output DIR     the output folder (required, here or in the settings file)
  --preserve-structure
                   keep the source folders below the folders all sources share
  --preserve-date / --no-preserve-date
                   give each output its source's modification time (default on)
  --list FILE      read more paths from FILE, one a line ('-' reads standard input)
  --jobs N         convert N files at once (default 1); rows still print in order
  --no-sync        do not wait for the disk once per output: faster on a busy disk, but
                   after a system crash (not a killed run) an output may be empty or cut

Many processes, many machines:
  --shard K/N      convert only part K of N (K from 1) of the selection: rows K, K+N,
                   K+2N, ... Output names (and " (2)" renames) are decided over the whole
                   selection, so N parts give exactly the files and rows of one run, as
                   long as every part sees the same files
  --shard auto     take K and N from a Slurm job array (SLURM_ARRAY_TASK_ID, ..._COUNT,
                   ..._MIN, ..._MAX, ..._STEP) or a Kubernetes indexed Job
                   (JOB_COMPLETION_INDEX, with N from --shard-count N or the variable
                   VUZUZAVARID_SHARD_COUNT)
  --report FILE    write one JSON line per file as it ends: source, output, state (done or
                   error), row, cause, left_out, ms, bytes_in, modified, bytes_out
  --resume FILE    skip the files FILE lists as done into the same output, when the output
                   is still there and the source has the same size and modification time;
                   their rows repeat the earlier ones. A missing FILE lists none; with the
                   same FILE as --report, the new lines are added to it

Option values may be given in any letter case (--input-format DXF).

Drawing options (DWF, PDF and images):
  --support-path DIR   a folder searched for fonts and references (repeatable, in order)
  --background white|black          DWF background (default white)
  --layout current|model|paper      which layout is drawn (default current)
  --layout-number N    with --layout paper: the position N (1..100) in the drawing's
                       layout list, counted from 0 with Model first
  --dwf-version 4.2|5.5|6.0         (default 6.0)
  --dwf-format binary|compressed|ascii   (default binary)
  --dwf-paper P, --pdf-paper P      paper: a row 0..95 of the paper list, a paper name
                       such as "ISO_A4_(297.00_x_210.00_MM)", or none (default row 0)
  --bpp 4|8|16|24|32   image colour depth (default: the engine's, 24)
  --width N, --height N   image size in pixels (default 800 x 600)

Limits (a file beyond them gets an ERROR row naming the limit; the run goes on):
  --max-input-size SIZE   the largest source file read (default 4G; K, M, G, T units)
  --plot-budget N  the most steps one pass over a layout may take when it is drawn:
                   entities, block placements and primitives (default 50000000)

Other:
  --settings FILE  start from a settings file of the desktop program (Vuzuzavarid.ini);
                   the options above override it
  -h, --help       this text
  --version        the program's version

Output: a line per file as it ends ("PATH: Done" or "PATH: ERROR: message"), then the
status line "Conversion Status: Completed N Files from M[, K Wrong Files]". The cause of
an ERROR row follows it on standard error ("PATH: cause: message"). Only sources that are
regular files are read (links are followed; FIFOs and devices get an ERROR row). On a
terminal a progress bar shows on standard error. Ctrl-C stops the file being drawn and the
run (that file's row stays empty); a second Ctrl-C ends the program at once.

Exit status: 0 every file converted (or this --shard part holds none); 1 some file failed, the run was stopped, or no file
was found; 2 a usage error; 3 the run ended on an error.
)HELP";
}

}  // namespace vz::cli
