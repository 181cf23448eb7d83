// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

#include "history/column_names.h"

// Sheets that hold several series side by side: four currencies' open, high, low and close in
// one table, a workstation's closes of several stocks beside one another. Such a sheet is one
// file of many series, never read as one.
namespace kestova {

// One series of such a sheet.
struct SideSeries {
    std::string name;  // as the header or the line above it says it; empty where none does
    // As wide as the header: this series' columns in their roles (with the dates it shares with
    // the others), Ignored for the rest.
    std::vector<Column> roles;
};

// The series of a header that names the same prices again and again (Date, Open, ..., Close,
// Open, ..., Close), or names them with a series' name beside each price ("EURUSD Close",
// "GBPUSD Close") where it names no plain close. `above` holds the fields of the line over the
// header (the series' names over their first columns), empty where there is none; `sample`, rows
// of the file: a close column written twice alike is a copy, not a second series. Two or more
// series, each with a close; none for a sheet of one.
std::vector<SideSeries> SeriesSideBySide(const std::vector<Column>& roles,
                                         const std::vector<std::string>& names,
                                         const std::vector<std::string>& above,
                                         const std::vector<std::vector<std::string>>& sample);

}  // namespace kestova
