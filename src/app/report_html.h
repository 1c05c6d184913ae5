// The operator's HTML reports: one self-contained page (Chart.js inlined, no network), a chart per figure
// with a plain table under it that says the same, so the page reads with scripts off too.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace freeride {

struct HtmlTable {
  explicit HtmlTable(std::vector<std::string> columnNames = {}) : columns(std::move(columnNames)) {}

  std::vector<std::string> columns;
  std::vector<std::vector<std::string>> rows;  // plain text, escaped when written
  // Per row, a CSS class or empty: "beyond" (a difference beyond the noise), "warn", "fail".
  std::vector<std::string> rowClasses;

  void Add(std::vector<std::string> row, std::string rowClass = "") {
    rows.push_back(std::move(row));
    rowClasses.push_back(std::move(rowClass));
  }
};

// The colours of configuration A and B (and of a report's first and second series).
extern const char* const kSeriesColours[2];

class HtmlPage {
 public:
  explicit HtmlPage(std::string title) : title_(std::move(title)) {}

  // A section of the page: its heading and, optionally, a sentence on how to read it.
  void Section(const std::string& heading, const std::string& note = "");
  void Paragraph(const std::string& text);
  // A chart from a Chart.js configuration, then its table. A bar dataset may carry "noise": one ±
  // half-width per bar, drawn as a whisker.
  void Chart(const nlohmann::json& config, const HtmlTable& table, int heightPx = 300);
  void Table(const HtmlTable& table);

  std::string Html() const;

 private:
  std::string title_;
  std::string body_;
  int charts_ = 0;
};

std::string HtmlEscape(const std::string& text);

// A bar chart of labelled groups, one dataset per series, with optional whiskers (empty: none).
struct BarSeries {
  std::string label;
  std::vector<double> values;
  std::vector<double> noise;
};
nlohmann::json BarChart(const std::string& title, const std::vector<std::string>& labels,
                        const std::vector<BarSeries>& series, const std::string& axis);

// Ticks at whole numbers only on `axis` ("x" or "y"): for counts of sessions or impressions.
void WholeNumberTicks(nlohmann::json& chart, const char* axis);

}  // namespace freeride
