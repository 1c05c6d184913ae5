#!/usr/bin/env python3
"""The operator's pages in headless Chromium: `simulate --html` (A against B) and `report --html` (the
record-file fixture). Each page is opened from disk; every chart must be drawn (its canvas holds the series'
colours, not only axes) and its legend must name its series. A screenshot of each page goes to --out.
Exit 77 (skipped) when there is no Chromium."""

import argparse
import json
import os
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile

HERE = pathlib.Path(__file__).resolve().parent

# Run inside the page after it loaded: per canvas, how many pixels of its plot area (not the legend's
# swatches) are drawn in a series' colour (or the grey of a difference within the noise), and what its
# legend says.
PROBE = """
<script>
(() => {
  const want = [[0x35, 0x69, 0xb5], [0xe0, 0x7b, 0x28], [0xb4, 0xba, 0xc4]];
  const charts = [...document.querySelectorAll('canvas')].map((canvas) => {
    const chart = Chart.getChart(canvas);
    if (!chart) return {id: canvas.id, drawn: 0, coloured: 0, legend: null};
    const a = chart.chartArea, r = window.devicePixelRatio || 1;
    const px = canvas.getContext('2d').getImageData(a.left * r, a.top * r, (a.right - a.left) * r,
                                                    (a.bottom - a.top) * r).data;
    let drawn = 0, coloured = 0;
    for (let i = 0; i < px.length; i += 4) {
      if (px[i + 3] === 0) continue;
      drawn++;
      if (px[i + 3] > 200 && want.some((c) => Math.abs(px[i] - c[0]) + Math.abs(px[i + 1] - c[1]) + Math.abs(px[i + 2] - c[2]) < 30))
        coloured++;
    }
    return {id: canvas.id, drawn, coloured, legend: chart.legend.legendItems.map((item) => item.text)};
  });
  const out = document.createElement('pre');
  out.id = 'probe';
  out.textContent = JSON.stringify(charts);
  document.body.appendChild(out);
})();
</script>
"""


def chromium():
    for name in ("chromium", "chromium-browser", "google-chrome"):
        path = shutil.which(name)
        if path:
            return path
    return None


def browser_args(binary):
    args = [binary, "--headless", "--disable-gpu", "--hide-scrollbars", "--no-first-run",
            "--disable-extensions", "--disable-background-networking", "--virtual-time-budget=5000"]
    if os.geteuid() == 0:
        args.append("--no-sandbox")
    return args


def probe(binary, page, work):
    probed = work / (page.stem + "-probed.html")
    text = page.read_text()
    probed.write_text(text.replace("</body>", PROBE + "</body>"))
    dom = subprocess.run(browser_args(binary) + ["--dump-dom", probed.as_uri()], capture_output=True, text=True,
                         timeout=120).stdout
    found = re.search(r'<pre id="probe">(.*?)</pre>', dom, re.S)
    if not found:
        raise AssertionError(f"{page.name}: the probe did not run (scripts failed?)")
    return json.loads(found.group(1).replace("&lt;", "<").replace("&gt;", ">").replace("&quot;", '"')
                      .replace("&amp;", "&"))


def screenshot(binary, page, shot):
    subprocess.run(browser_args(binary) + ["--window-size=1200,3000", f"--screenshot={shot}", page.as_uri()],
                   capture_output=True, timeout=120)
    if not shot.exists() or shot.stat().st_size == 0:
        raise AssertionError(f"no screenshot of {page.name}")


def check_page(binary, page, out, legends):
    text = page.read_text()
    configs = text.count('class="chart-config"')
    # With scripts off the page still says everything: a table under every chart.
    if text.count("<table>") < configs:
        raise AssertionError(f"{page.name}: {configs} charts but fewer tables")
    charts = probe(binary, page, out)
    if len(charts) != configs:
        raise AssertionError(f"{page.name}: {configs} charts configured, {len(charts)} canvases")
    for c in charts:
        if c["legend"] is None:
            raise AssertionError(f"{page.name}: {c['id']} has no chart")
        if c["coloured"] < 200:
            raise AssertionError(f"{page.name}: {c['id']} is blank ({c['drawn']} pixels drawn, "
                                 f"{c['coloured']} in a series' colour)")
    names = {name for c in charts for name in c["legend"]}
    for want in legends:
        if not any(name == want or name.startswith(want) for name in names):
            raise AssertionError(f"{page.name}: no legend names '{want}' (legends: {sorted(names)})")
    shot = out / (page.stem + ".png")
    screenshot(binary, page, shot)
    print(f"{page.name}: {len(charts)} charts drawn; screenshot {shot}")


def check_policy_table(page):
    """The policy section's table: every check of A and of B, the failed one's row marked."""
    text = page.read_text()
    start = text.find("<h2>Policy checks</h2>")
    if start < 0:
        raise AssertionError(f"{page.name}: no policy checks section")
    section = text[start:text.find("<h2>", start + 1)]
    table = section[section.find("<table>"):section.find("</table>")]
    rows = re.findall(r'<tr(?: class="(\w+)")?><td class="text">([AB])</td>', table)
    if sorted({config for _, config in rows}) != ["A", "B"] or len(rows) % 2:
        raise AssertionError(f"{page.name}: the policy table has not every check of A and B: {rows}")
    if not re.search(r'<tr class="fail"><td class="text">A</td><td class="text">Full-screen ad too soon', table):
        raise AssertionError(f"{page.name}: the failed check is not marked in the policy table")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--freeride", required=True)
    parser.add_argument("--out", required=True, help="the pages and their screenshots go here")
    a = parser.parse_args()
    binary = chromium()
    if not binary:
        print("no Chromium: skipped")
        return 77
    out = pathlib.Path(a.out)
    out.mkdir(parents=True, exist_ok=True)
    assets = HERE.parent.parent / "assets"
    with tempfile.TemporaryDirectory() as tmp:
        other = pathlib.Path(tmp) / "faster-ads.json"
        config = json.loads((assets / "remote-config.json").read_text())
        config["GamesAdTimer"] = 30
        other.write_text(json.dumps(config))
        # Ads closer than a minute apart fail the run: the shipped configuration's menu interstitial
        # follows its app-open ad within seconds.
        policy = pathlib.Path(tmp) / "policy.json"
        policy.write_text(json.dumps({"checks": {"too_soon": "fail"}}))
        sim = out / "simulate.html"
        run = subprocess.run([a.freeride, "simulate", "--config", str(assets / "remote-config.json"), "--vs",
                              str(other), "--sessions", "12", "--minutes", "3", "--jobs", "4", "--policy",
                              str(policy), "--html", str(sim)], stdout=subprocess.DEVNULL, timeout=300)
        if run.returncode != 3:
            raise AssertionError(f"simulate exited {run.returncode}, not 3 for a breached check set to fail")
    check_page(binary, sim, out, ["A", "B", "A: session", "B: session"])
    check_policy_table(sim)

    players = out / "players.html"
    records = HERE / "player_records"
    subprocess.run([a.freeride, "report", str(records / "phone-a"), str(records / "phone-b"), "--html", str(players)],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=60)
    check_page(binary, players, out, ["Player actions", "Analytics events", "Sessions", "Impressions",
                                      "Revenue (USD)"])
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main())
    except AssertionError as e:
        print(f"FAILED: {e}", file=sys.stderr)
        sys.exit(1)
