// The command line of the program as one text, and how the view splits it into the paths
// it opens after start-up.
//
// The text has the form the paths are typed in: separated by blanks, a path that holds a
// blank in double quotes. Splitting follows the rule of blank-separated texts: a path that
// begins with a double quote runs to the next double quote and a blank right after it is
// skipped; two blanks in a row give an empty path. There is no length limit.
#pragma once

#include <string>
#include <string_view>
#include <vector>

std::vector<std::string> SplitCommandLine(std::string_view commandLine);

// The text for arguments the shell has already split: each argument that holds a blank is
// put in double quotes. An argument that holds a double quote cannot be written in this
// form; its quotes are left out.
std::string CommandLineFromArguments(const std::vector<std::string>& arguments);

// What the command line asks to open: a work file (then only the first path), or every path
// as a user layer in one call.
struct CommandLineOpen {
  bool workFile = false;
  std::vector<std::string> paths;
};
CommandLineOpen PlanCommandLineOpen(std::string_view commandLine);
