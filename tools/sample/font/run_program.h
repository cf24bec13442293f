/// Running a build-time program (ImageMagick) without a shell and keeping what it writes to one of
/// its outputs; the other goes where the generator's own goes, or nowhere.
#pragma once

#include <string>
#include <vector>

enum class ProgramOutput { Standard, Errors };

/// Runs args[0] (a path or a name looked up in PATH) with the arguments and answers everything it
/// wrote to the output kept; with `Errors` kept, its standard output is discarded. A program that
/// cannot start or ends with a status other than 0 throws `std::runtime_error` saying which.
std::string RunProgram(const std::vector<std::string>& args, ProgramOutput kept = ProgramOutput::Standard);
