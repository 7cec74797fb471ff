# Draws bars as an SVG: one bar per input line "label<TAB>value<TAB>mark", value a ratio, mark the
# goal's ratio (a dashed line across the bar's lane; empty for none). Usage:
#   awk -F'\t' -v title="..." -f bench/chart.awk rows.tsv > chart.svg
function esc(s) { gsub(/&/, "\\&amp;", s); gsub(/</, "\\&lt;", s); gsub(/>/, "\\&gt;", s); return s }
{ label[NR] = $1; value[NR] = $2 + 0; mark[NR] = $3; if ($2 + 0 > top) top = $2 + 0; if ($3 != "" && $3 + 0 > top) top = $3 + 0 }
END {
  n = NR; left = 430; width = 420; lane = 22; head = 40
  if (top < 1) top = 1
  scale = width / (top * 1.1)
  h = head + n * lane + 46
  printf "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%d\" height=\"%d\" font-family=\"sans-serif\" font-size=\"12\">\n", left + width + 60, h
  printf "<rect width=\"100%%\" height=\"100%%\" fill=\"white\"/>\n"
  printf "<text x=\"10\" y=\"22\" font-size=\"14\" font-weight=\"bold\">%s</text>\n", esc(title)
  for (i = 1; i <= n; i++) {
    y = head + (i - 1) * lane
    printf "<text x=\"%d\" y=\"%d\" text-anchor=\"end\">%s</text>\n", left - 8, y + 15, esc(label[i])
    printf "<rect x=\"%d\" y=\"%d\" width=\"%.1f\" height=\"%d\" fill=\"%s\"/>\n", left, y + 3, value[i] * scale, lane - 6, (mark[i] == "" || ok(i)) ? "#4a7ab5" : "#c8553d"
    printf "<text x=\"%.1f\" y=\"%d\">%.2f</text>\n", left + value[i] * scale + 4, y + 15, value[i]
    if (mark[i] != "") printf "<line x1=\"%.1f\" x2=\"%.1f\" y1=\"%d\" y2=\"%d\" stroke=\"black\" stroke-dasharray=\"3,2\"/>\n", left + mark[i] * scale, left + mark[i] * scale, y + 1, y + lane - 1
  }
  y = head + n * lane + 18
  printf "<line x1=\"%d\" x2=\"%d\" y1=\"%d\" y2=\"%d\" stroke=\"#999\"/>\n", left + scale, left + scale, head, y - 12
  printf "<text x=\"%d\" y=\"%d\" text-anchor=\"middle\" fill=\"#666\">1.0</text>\n", left + scale, y
  printf "<text x=\"%d\" y=\"%d\" fill=\"#666\">dashed line: the goal; red bar: not met</text>\n", left, y + 16
  printf "</svg>\n"
}
# A bar meets its mark when it reaches it; rows whose goal is an upper bound give a label ending in
# "(at most)".
function ok(i) { return label[i] ~ /\(at most\)$/ ? value[i] <= mark[i] + 0 : value[i] >= mark[i] + 0 }
