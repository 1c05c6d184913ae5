// Chart.js, inlined at build time (cmake/chartjs.cmake), for the self-contained HTML reports.
#pragma once

#include <string>

namespace freeride {

const char* ChartJsVersion();
const std::string& ChartJsSource();  // the minified UMD bundle, its licence banner first

}  // namespace freeride
