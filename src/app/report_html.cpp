/*
 * Builds a report page by appending escaped HTML fragments to one string, in the order the calls
 * come, and wraps that string in head, style and scripts at the end. A chart goes in as an empty
 * canvas plus its configuration as JSON in an inert script element; the script closing the page
 * finds these elements and constructs the charts. BarChart makes such a configuration and
 * WholeNumberTicks adjusts it, so both come before the page's Chart call, which works on its own
 * copy.
 */
#include "app/report_html.h"

#include <fmt/format.h>

#include <algorithm>

#include "app/chartjs.h"

namespace freeride {

using nlohmann::json;

// The header's extern declaration gives this array external linkage; a const at namespace scope
// would otherwise be local to this file.
const char* const kSeriesColours[2] = {"#3569b5", "#e07b28"};

namespace {

// The row rules match the class names callers put in rowClasses, and the "text" rules match the
// class Table gives to left-aligned cells. A class with no rule here changes nothing on the page.
constexpr const char* kStyle = R"css(
body { font: 15px/1.45 system-ui, sans-serif; color: #1d232b; background: #f6f7f9; margin: 0; }
main { max-width: 1100px; margin: 0 auto; padding: 24px 28px 60px; }
h1 { font-size: 24px; margin: 8px 0 4px; }
h2 { font-size: 19px; margin: 36px 0 6px; border-bottom: 1px solid #d5d9e0; padding-bottom: 4px; }
p.note { color: #4a5361; margin: 4px 0 12px; }
figure { background: #fff; border: 1px solid #dde1e7; border-radius: 6px; margin: 14px 0; padding: 12px 16px; }
.chart { position: relative; }
table { border-collapse: collapse; margin: 10px 0 4px; font-size: 13.5px; background: #fff; }
th, td { border: 1px solid #dde1e7; padding: 3px 9px; text-align: right; }
th.text, td.text { text-align: left; }
th { background: #eef1f5; font-weight: 600; }
tr.beyond td { font-weight: 600; background: #fff6d9; }
tr.warn td { background: #fff6d9; }
tr.fail td { background: #fde3e1; font-weight: 600; }
)css";

// Draws each bar's "noise" as a whisker: a line from value - noise to value + noise with short caps.
constexpr const char* kNoisePlugin = R"js(
Chart.register({
  id: 'noise',
  afterDatasetsDraw(chart) {
    const ctx = chart.ctx;
    chart.data.datasets.forEach((ds, i) => {
      if (!ds.noise || !chart.isDatasetVisible(i)) return;
      const meta = chart.getDatasetMeta(i);
      const scale = chart.scales[meta.vAxisID || 'y'];
      const horizontal = chart.options.indexAxis === 'y';
      const area = chart.chartArea;
      ctx.save();
      ctx.beginPath();
      ctx.rect(area.left, area.top, area.right - area.left, area.bottom - area.top);
      ctx.clip();
      ctx.strokeStyle = '#1d232b';
      ctx.lineWidth = 1.5;
      meta.data.forEach((bar, j) => {
        const n = ds.noise[j], v = ds.data[j];
        if (n == null || v == null) return;
        const lo = scale.getPixelForValue(v - n), hi = scale.getPixelForValue(v + n);
        const c = horizontal ? bar.y : bar.x, cap = 5;
        ctx.beginPath();
        if (horizontal) {
          ctx.moveTo(lo, c); ctx.lineTo(hi, c);
          ctx.moveTo(lo, c - cap); ctx.lineTo(lo, c + cap); ctx.moveTo(hi, c - cap); ctx.lineTo(hi, c + cap);
        } else {
          ctx.moveTo(c, lo); ctx.lineTo(c, hi);
          ctx.moveTo(c - cap, lo); ctx.lineTo(c + cap, lo); ctx.moveTo(c - cap, hi); ctx.lineTo(c + cap, hi);
        }
        ctx.stroke();
      });
      ctx.restore();
    });
  }
});
document.querySelectorAll('script.chart-config').forEach((s) => {
  const canvas = document.getElementById(s.dataset.canvas);
  new Chart(canvas, JSON.parse(s.textContent));
});
)js";

// JSON inside a script element: "</" would end the element early.
std::string ScriptSafe(const std::string& jsonText) {
  std::string out;
  out.reserve(jsonText.size());
  for (size_t i = 0; i < jsonText.size(); ++i) {
    if (jsonText[i] == '<' && i + 1 < jsonText.size() && jsonText[i + 1] == '/') {
      // "<\/" is a valid JSON escape for the same two characters, so JSON.parse gives back the
      // original text: a label "a</b" is stored as "a<\/b" and drawn as "a</b".
      out += "<\\/";
      ++i;
    } else {
      out += jsonText[i];
    }
  }
  return out;
}

// Tells whether a cell reads as a number, for Table's alignment. "±3.2%" loses its sign and leaves
// "3.2%", a figure; "12 ms" fails on the space, and a lone "-" fails because nothing is left.
// Empty and "n/a" cells count as figures so that a gap doesn't push a numeric column to the left.
bool IsFigure(const std::string& cell) {
  if (cell.empty() || cell == "n/a") return true;
  std::string_view v = cell;
  // "±" takes more than one byte in UTF-8, so its length is measured rather than taken as 1.
  if (v.starts_with("±")) v.remove_prefix(std::string_view("±").size());
  if (!v.empty() && (v[0] == '+' || v[0] == '-')) v.remove_prefix(1);
  return !v.empty() && v[0] >= '0' && v[0] <= '9' &&
         v.find_first_not_of("0123456789.:%") == std::string_view::npos;
}

}  // namespace

// The double quote is escaped because the result also goes into attributes. The single quote is
// not, so attributes built with this must be double-quoted.
std::string HtmlEscape(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

void HtmlPage::Section(const std::string& heading, const std::string& note) {
  body_ += fmt::format("<h2>{}</h2>\n", HtmlEscape(heading));
  if (!note.empty()) body_ += fmt::format("<p class=\"note\">{}</p>\n", HtmlEscape(note));
}

void HtmlPage::Paragraph(const std::string& text) {
  body_ += fmt::format("<p>{}</p>\n", HtmlEscape(text));
}

void HtmlPage::Chart(const json& config, const HtmlTable& table, int heightPx) {
  json c = config;
  // A report is read, not watched: no animation, and every chart drawn as soon as the page is.
  c["options"]["animation"] = false;
  c["options"]["responsive"] = true;
  // Lets the chart fill the fixed height of its div instead of deriving a height from the width.
  c["options"]["maintainAspectRatio"] = false;
  // The number keeps ids unique within the page; the same id goes on the canvas and in
  // data-canvas, which is how the page's script pairs the two.
  std::string id = fmt::format("chart-{}", ++charts_);
  // The configuration needs a title object under options.plugins, as BarChart provides: value()
  // throws on the null that a missing one would become.
  body_ += fmt::format(
      "<figure>\n<div class=\"chart\" style=\"height: {}px\"><canvas id=\"{}\" role=\"img\" "
      "aria-label=\"{}\"></canvas></div>\n",
      heightPx, id, HtmlEscape(c["options"]["plugins"]["title"].value("text", "")));
  body_ +=
      fmt::format("<script type=\"application/json\" class=\"chart-config\" data-canvas=\"{}\">{}</script>\n",
                  id, ScriptSafe(c.dump()));
  Table(table);
  body_ += "</figure>\n";
}

void HtmlPage::Table(const HtmlTable& table) {
  // A column of figures lines up on the right, heading included; one with words in it on the left.
  std::vector<bool> figures(table.columns.size(), true);
  // One cell with words turns its whole column: "12", "n/a", "±0.4" stay right-aligned, but adding
  // "none" moves them all left. A column without cells counts as figures.
  for (auto& row : table.rows)
    for (size_t c = 0; c < row.size() && c < figures.size(); ++c) figures[c] = figures[c] && IsFigure(row[c]);
  auto cell = [&](const char* tag, size_t c, const std::string& text) {
    // The first column holds the row's name and stays left even when it is numeric; cells past the
    // last heading go left too.
    bool right = c > 0 && c < figures.size() && figures[c];
    return fmt::format("<{}{}>{}</{}>", tag, right ? "" : " class=\"text\"", HtmlEscape(text), tag);
  };
  body_ += "<table>\n<tr>";
  for (size_t c = 0; c < table.columns.size(); ++c) body_ += cell("th", c, table.columns[c]);
  body_ += "</tr>\n";
  for (size_t r = 0; r < table.rows.size(); ++r) {
    // rowClasses may be shorter than rows; the rows past its end get no class.
    const std::string& cls = r < table.rowClasses.size() ? table.rowClasses[r] : std::string();
    body_ += cls.empty() ? "<tr>" : "<tr class=\"" + HtmlEscape(cls) + "\">";
    for (size_t c = 0; c < table.rows[r].size(); ++c) body_ += cell("td", c, table.rows[r][c]);
    body_ += "</tr>\n";
  }
  body_ += "</table>\n";
}

std::string HtmlPage::Html() const {
  std::string html = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n";
  html += "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
  html += fmt::format("<title>{}</title>\n<style>{}</style>\n</head>\n<body>\n<main>\n<h1>{}</h1>\n",
                      HtmlEscape(title_), kStyle, HtmlEscape(title_));
  html += body_;
  html += "</main>\n";
  // Order matters here: the library must be loaded before the plugin registers with it, the plugin
  // before the charts are constructed, and the canvases must already be in the document when the
  // script looks them up.
  html += fmt::format("<script>/* Chart.js {} */\n", ChartJsVersion());
  html += ChartJsSource();
  html += "\n</script>\n<script>";
  html += kNoisePlugin;
  html += "</script>\n</body>\n</html>\n";
  return html;
}

json BarChart(const std::string& title, const std::vector<std::string>& labels,
              const std::vector<BarSeries>& series, const std::string& axis) {
  json datasets = json::array();
  for (size_t i = 0; i < series.size(); ++i) {
    json d{{"label", series[i].label},
           {"data", series[i].values},
           {"backgroundColor", kSeriesColours[i % 2]},
           {"borderRadius", 2}};
    // Without this key the whisker plugin skips the dataset.
    if (!series[i].noise.empty()) d["noise"] = series[i].noise;
    datasets.push_back(std::move(d));
  }
  // Room for the whiskers: the axis reaches the highest mean plus its noise.
  double top = 0;
  // Values 4 and 6 with noise 1 and 0.5 reach 5 and 6.5, so top is 6.5. A bar without a noise
  // entry counts with its value alone.
  for (auto& s : series)
    for (size_t i = 0; i < s.values.size(); ++i)
      top = std::max(top, s.values[i] + (i < s.noise.size() ? s.noise[i] : 0));
  return {
      {"type", "bar"},
      {"data", {{"labels", labels}, {"datasets", datasets}}},
      {"options",
       {{"plugins", {{"title", {{"display", true}, {"text", title}}}, {"legend", {{"position", "bottom"}}}}},
        {"scales",
         {{"y",
           {{"beginAtZero", true},
            {"suggestedMax", top},
            {"title", {{"display", true}, {"text", axis}}}}}}}}}};
}

// Changes the configuration in place; operator[] creates the levels that are missing and leaves
// the axis's other settings, such as BarChart's title, as they were.
void WholeNumberTicks(json& chart, const char* axis) {
  chart["options"]["scales"][axis]["ticks"]["precision"] = 0;
}

}  // namespace freeride
