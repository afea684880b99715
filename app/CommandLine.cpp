/*
 * Joins start-up arguments into one text and plans what to open from it: CommandLineFromArguments
 * quotes the paths that hold a blank, SplitCommandLine takes them apart through CsvTokenizer, and
 * PlanCommandLineOpen chooses between work file and layers.
 */
#include "app/CommandLine.h"

#include "app/document/CKivDoc.h"
#include "common/CsvFields.h"

std::vector<std::string> SplitCommandLine(std::string_view commandLine) {
  std::vector<std::string> paths;
  CsvTokenizer tokenizer(commandLine);
  while (std::optional<std::string> path = tokenizer.TokenSep(' ')) paths.push_back(std::move(*path));
  return paths;
}

std::string CommandLineFromArguments(const std::vector<std::string>& arguments) {
  std::string text;
  for (const std::string& argument : arguments) {
    std::string path;
    for (char c : argument) {
      if (c != '"') path += c;
    }
    if (!text.empty()) text += ' ';
    if (path.find(' ') != std::string::npos) {
      text += '"' + path + '"';
    } else {
      text += path;
    }
  }
  return text;
}

CommandLineOpen PlanCommandLineOpen(std::string_view commandLine) {
  CommandLineOpen plan;
  plan.paths = SplitCommandLine(commandLine);
  // The emptiness test comes first because front() on an empty vector is undefined.
  if (!plan.paths.empty() && CKivDoc::IsWorkFilePath(plan.paths.front())) {
    plan.workFile = true;
    plan.paths.resize(1);
  }
  return plan;
}
