/// A position in a source file (path, line, column) as messages about configuration and stored data
/// carry it in their argument 0, with its text form, its parser and its expansion into a template.
///
/// Text form: the path; then "|" and the line when line or column is not 0; then "," and the column
/// when the column is not 0 ("data/a.cdr|7,2", "data/a.cdr|7", "data/a.cdr"). Lines and columns count
/// from 1 and 0 means none; columns count code points. A value type; nothing here reports or throws.
#pragma once

#include <utility>

#include "util/base/str.h"

class v3d_CUtilCodeLoc {
public:
    v3d_CUtilCodeLoc() = default;
    v3d_CUtilCodeLoc(v3d_CUtilStr path, int line, int column) : path(std::move(path)), line(line), column(column) {}

    /// The start of a file: line 1, column 1.
    void Reset(const v3d_CUtilStr& newPath);
    /// Moves over one read character: a line feed starts the next line; a tab or any code point from
    /// 32 on, except the byte order mark U+FEFF, moves one column; everything else (carriage return
    /// included) moves nothing.
    void Advance(int codePoint) noexcept;

    v3d_CUtilStr GetText() const;
    /// Reads the text form; a text without "|" is a bare path. The line and the column must each be
    /// an integer with nothing behind it. Answers false, and changes nothing, when the text is malformed.
    bool Parse(const v3d_CUtilStr& text);
    /// Copies the template, putting the value in place of each of "[path]", "[path.backslash]" (every
    /// "/" as a backslash), "[line]", "[line.zerobased]", "[col]" and "[col.zerobased]"; any other
    /// text, brackets included, is copied unchanged.
    v3d_CUtilStr Format(const v3d_CUtilStr& tmpl) const;

    bool operator==(const v3d_CUtilCodeLoc&) const = default;

    v3d_CUtilStr path;
    int line = 0;
    int column = 0;
};

/// Rewrites the location that leads a message text ("data/a.cdr|7,2: Unknown field.") in the form
/// the template gives, keeping the ": " and what follows. The text stays as it is when the template is
/// empty, when it has no ": ", or when what stands before the first ": " is no location.
v3d_CUtilStr v3d_UtilCodeLocRewriteMsg(const v3d_CUtilStr& text, const v3d_CUtilStr& tmpl);
