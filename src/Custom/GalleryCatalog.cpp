// The twelve ready-made widgets. Every script runs under zsh with its settings already set as
// shell variables, prints one line of compact JSON built with jq, and on any failure of its
// data source prints a "–" warning stat and exits 0, so the problem shows as the widget's
// content rather than as a failed run. User settings reach curl and jq only as arguments
// (never spliced into jq programs), and values that become URL paths are checked first.
#include "Custom/Gallery.h"

namespace {

// System accent colours of the cards, as QML reads colours.
QString tint(const char* name)
{
    static const QMap<QString, QString> colours{
        {QStringLiteral("cyan"), QStringLiteral("#32ADE6")},
        {QStringLiteral("orange"), QStringLiteral("#FF9500")},
        {QStringLiteral("green"), QStringLiteral("#34C759")},
        {QStringLiteral("mint"), QStringLiteral("#00C7BE")},
        {QStringLiteral("blue"), QStringLiteral("#007AFF")},
        {QStringLiteral("red"), QStringLiteral("#FF3B30")},
        {QStringLiteral("indigo"), QStringLiteral("#5856D6")},
        {QStringLiteral("purple"), QStringLiteral("#AF52DE")},
        {QStringLiteral("gray"), QStringLiteral("#8E8E93")},
        {QStringLiteral("yellow"), QStringLiteral("#FFCC00")},
    };
    // A name that isn't in the table gives an empty string.
    return colours.value(QString::fromLatin1(name));
}

// The failure path that opens every script that fetches or reads something.
const char* const warnFunction = R"SH(warn() { jq -cn --arg m "$1" '{type:"stat",value:"–",label:$m,status:"warning"}'; exit 0; }
)SH";

// Works in two requests: the first turns the city name into coordinates, the second fetches the
// forecast for them. A search without a hit leaves lat and lon empty through "// empty", which
// gives the "Can't find" message instead of a forecast request without a place. curl's -f turns
// HTTP errors into a failed command, so that "|| warn" catches them too. In the sky ladder the
// first matching limit wins: code 61 is above 57 but not above 67, so it reads "Rain". UNITS
// serves both to choose the request's unit and as the suffix of the temperature.
const char* const weatherScript = R"SH(geo=$(curl -sf -m 8 -G "https://geocoding-api.open-meteo.com/v1/search" -d count=1 --data-urlencode "name=$CITY") || warn "Weather unreachable"
lat=$(print -r -- "$geo" | jq -r '.results[0].latitude // empty' 2>/dev/null)
lon=$(print -r -- "$geo" | jq -r '.results[0].longitude // empty' 2>/dev/null)
[[ -n $lat && -n $lon ]] || warn "Can't find $CITY"
unit=celsius
[[ $UNITS == "°F" ]] && unit=fahrenheit
wx=$(curl -sf -m 8 -G "https://api.open-meteo.com/v1/forecast" -d "latitude=$lat" -d "longitude=$lon" \
  -d current=temperature_2m,apparent_temperature,weather_code,wind_speed_10m,relative_humidity_2m \
  -d hourly=temperature_2m -d forecast_hours=12 -d daily=temperature_2m_max,temperature_2m_min \
  -d forecast_days=1 -d timezone=auto -d "temperature_unit=$unit") || warn "Weather unreachable"
print -r -- "$wx" | jq -ce --arg units "$UNITS" --arg city "$CITY" '
  def sky: if . == 0 then "Clear" elif . <= 3 then "Partly cloudy" elif . <= 48 then "Foggy"
    elif . <= 57 then "Drizzle" elif . <= 67 then "Rain" elif . <= 77 then "Snow"
    elif . <= 82 then "Showers" elif . <= 86 then "Snow showers" else "Thunderstorm" end;
  {type: "stack", direction: "horizontal", items: [
    {type: "stat", value: "\(.current.temperature_2m | round)\($units)", label: "\(.current.weather_code | sky) · \($city)"},
    {type: "stats", items: [
      {label: "Feels like", value: "\(.current.apparent_temperature | round)°"},
      {label: "High / low", value: "\(.daily.temperature_2m_max[0] | round)° / \(.daily.temperature_2m_min[0] | round)°"},
      {label: "Wind", value: "\(.current.wind_speed_10m | round) km/h"}]},
    {type: "chart", style: "area", label: "Next 12 h", values: .hourly.temperature_2m,
     labels: [.hourly.time[] | .[11:16]], unit: "°"}]}' 2>/dev/null || warn "Weather unreachable")SH";

// Coin names lose their spaces and capitals first, so "Bitcoin, Ethereum" is sent as
// "bitcoin,ethereum". The reply is read by the currency code itself and by that code with
// "_24h_change" added, so CURRENCY must be spelled as the reply spells it. Prices from 100 up are
// shown whole and smaller ones with two decimals: 0.4567 becomes 0.46. A missing change counts as
// 0 and therefore shows as a rise.
const char* const cryptoScript = R"SH(ids=${${COINS// /}:l}
reply=$(curl -sf -m 8 -G "https://api.coingecko.com/api/v3/simple/price" --data-urlencode "ids=$ids" \
  --data-urlencode "vs_currencies=$CURRENCY" -d include_24hr_change=true) || warn "CoinGecko unreachable"
print -r -- "$reply" | jq -ce --arg cur "$CURRENCY" '{type: "list", items: [to_entries[]
  | (.value[$cur + "_24h_change"] // 0) as $ch | (.value[$cur] // 0) as $p
  | {id: .key, title: ((.key[:1] | ascii_upcase) + .key[1:]),
     subtitle: "\(if $ch >= 0 then "▲" else "▼" end) \($ch * 100 | round / 100)% in 24 h",
     trailing: "\(if $p >= 100 then ($p | round) else ($p * 100 | round / 100) end) \($cur | ascii_upcase)",
     status: (if $ch >= 0 then "ok" else "critical" end),
     url: "https://www.coingecko.com/en/coins/\(.key | @uri)"}]}' 2>/dev/null || warn "CoinGecko unreachable")SH";

// Each ticker is upper-cased and matched against a fixed character set before it goes into the URL
// path. A ticker that fails the match, the request or the arithmetic is skipped, and the warning
// appears only when no row is left. The change is measured against the previous close: 110 after
// 100 gives $d=10 and "▲ 10% today". The rows are collected as one compact object per line, which
// jq -s at the end joins into a single array.
const char* const stocksScript = R"SH(rows=()
for t in ${(s:,:)${TICKERS// /}}; do
  t=${t:u}
  [[ $t =~ '^[A-Z0-9.^=_-]+$' ]] || continue
  meta=$(curl -sf -m 8 -A "Mozilla/5.0" -G "https://query1.finance.yahoo.com/v8/finance/chart/$t" -d range=1d -d interval=15m \
    | jq -c '.chart.result[0].meta // empty' 2>/dev/null)
  [[ -n $meta ]] || continue
  row=$(print -r -- "$meta" | jq -c --arg t "$t" '(.regularMarketPrice - .chartPreviousClose) as $d
    | ($d / .chartPreviousClose * 100) as $p
    | {title: $t, subtitle: "\(if $d >= 0 then "▲" else "▼" end) \($p * 100 | round / 100)% today · \(.exchangeName // "")",
       trailing: "\(.regularMarketPrice * 100 | round / 100) \(.currency // "")",
       status: (if $d >= 0 then "ok" else "critical" end), url: "https://finance.yahoo.com/quote/\($t)"}' 2>/dev/null)
  [[ -n $row ]] && rows+=("$row")
done
(( ${#rows} )) || warn "Quotes unreachable"
printf '%s\n' "${rows[@]}" | jq -cs '{type: "list", items: .}')SH";

// Spaces are dropped and letters upper-cased on both sides, so "eur, gbp" is requested as
// "EUR,GBP". Each rate in the reply becomes one tile, such as "1 USD → EUR". A reply without rates
// makes to_entries fail, and that ends in the warning.
const char* const currencyScript = R"SH(base=${${BASE// /}:u}
targets=${${TO// /}:u}
reply=$(curl -sfL -m 8 -G "https://api.frankfurter.dev/v1/latest" --data-urlencode "base=$base" \
  --data-urlencode "symbols=$targets") || warn "Rates unreachable"
print -r -- "$reply" | jq -ce --arg base "$base" '{type: "stats", items: [.rates | to_entries[]
  | {label: "1 \($base) → \(.key)", value: (.value | tostring)}]}' 2>/dev/null || warn "Rates unreachable")SH";

// A site that can't be reached is a result here, not a failure, so this script never calls warn
// and is built without it. curl runs without -f so that error codes can be shown. Its -w output
// "200 0.123" is cut at the space into code 200 and a time shown as 123 ms; a failed request
// counts as "000 0" and reads "no response". Redirects are followed, so the code is that of the
// final page. Sites are checked one after another, and the number down sets the live activity,
// which is null at zero.
const char* const uptimeScript = R"SH(rows=()
down=0
for site in ${(s:,:)${SITES// /}}; do
  [[ -n $site ]] || continue
  url=$site
  [[ $url == http* ]] || url="https://$url"
  out=$(curl -s -o /dev/null -L -m 10 -w '%{http_code} %{time_total}' -- "$url") || out="000 0"
  code=${out%% *}
  took=${out#* }
  [[ $code == <-> ]] || code=000
  (( code >= 200 && code <= 399 )) || (( down += 1 ))
  rows+=("$(jq -cn --arg s "$site" --arg url "$url" --arg code "$code" --arg t "$took" '
    ($code | tonumber) as $c | ($c >= 200 and $c <= 399) as $up
    | {title: $s,
       subtitle: (if $up then "Up · HTTP \($code)" else "Down · \(if $code == "000" then "no response" else $code end)" end),
       trailing: "\((($t | tonumber? // 0) * 1000) | floor) ms",
       status: (if $up then "ok" else "critical" end), url: $url}')")
done
printf '%s\n' "${rows[@]}" | jq -cs --argjson down "$down" '{type: "list", items: .,
  liveActivity: (if $down > 0 then {left: "exclamationmark.triangle.fill", right: "\($down) down", status: "critical"} else null end)}')SH";

// The case labels must match the LEAGUE options in build() letter for letter, because any other
// text falls through to the last branch. That branch is also the one that serves "MLS", which has
// no label of its own. A day without events gives a "No games" stat rather than a warning. Of the
// events the first 12 are kept, with the away team named first: "A vs B" before the start, "A 2 –
// 1 B" afterwards. The competition's own status is preferred to the event's, and a game in
// progress gets "LIVE" and the critical tone.
const char* const sportsScript = R"SH(case $LEAGUE in
  "Premier League") league=soccer/eng.1 ;;
  "Champions League") league=soccer/uefa.champions ;;
  "La Liga") league=soccer/esp.1 ;;
  "NBA") league=basketball/nba ;;
  "NFL") league=football/nfl ;;
  "MLB") league=baseball/mlb ;;
  "NHL") league=hockey/nhl ;;
  *) league=soccer/usa.1 ;;
esac
reply=$(curl -sf -m 8 "https://site.api.espn.com/apis/site/v2/sports/$league/scoreboard") || warn "Scores unreachable"
print -r -- "$reply" | jq -ce --arg league "$LEAGUE" '
  if ((.events // []) | length) == 0 then {type: "stat", value: "No games", label: "\($league) · today"}
  else {type: "list", items: [.events[:12][] | .status as $evStatus | (.competitions[0] // {}) as $c
    | (($c.competitors // []) | map(select(.homeAway == "home"))[0] // {}) as $h
    | (($c.competitors // []) | map(select(.homeAway == "away"))[0] // {}) as $a
    | (($c.status // $evStatus).type // {}) as $type
    | {title: (if $type.state == "pre"
               then "\($a.team.abbreviation // "") vs \($h.team.abbreviation // "")"
               else "\($a.team.abbreviation // "") \($a.score // "") – \($h.score // "") \($h.team.abbreviation // "")" end),
       subtitle: ($type.shortDetail // ""),
       trailing: (if $type.state == "in" then "LIVE" else "" end),
       status: (if $type.state == "in" then "critical" elif $type.state == "post" then null else "ok" end),
       url: (.links[0].href // null)}]} end' 2>/dev/null || warn "Scores unreachable")SH";

// Fetches ten ids, then loads the stories in parallel. Background jobs can't set variables in the
// parent shell, so each one writes its own file in a temporary folder, and wait must come before
// the files are read. The EXIT trap removes the folder on the warn path as well, since warn ends
// the script with exit. Ids must be all digits before they become part of a URL and a file name.
// Stories are sorted by descending score, not by front-page rank, and one without a link of its
// own opens its discussion page.
const char* const hackerNewsScript = R"SH(ids=$(curl -sf -m 8 "https://hacker-news.firebaseio.com/v0/topstories.json" | jq -r '.[:10][]' 2>/dev/null)
[[ -n $ids ]] || warn "HN unreachable"
dir=$(mktemp -d) || warn "HN unreachable"
trap 'rm -rf -- "$dir"' EXIT
for id in ${(f)ids}; do
  [[ $id == <-> ]] || continue
  curl -sf -m 5 "https://hacker-news.firebaseio.com/v0/item/$id.json" -o "$dir/$id.json" &
done
wait
cat "$dir"/*.json(N) | jq -ces '{type: "list", items: (map(select(type == "object"))
  | sort_by(-(.score // 0))
  | map({id: (.id | tostring), title: (.title // ""),
         subtitle: "\(.score // 0) points · \(.descendants // 0) comments · \(.by // "")",
         url: (.url // "https://news.ycombinator.com/item?id=\(.id)")}))}' 2>/dev/null || warn "HN unreachable")SH";

// date runs once per zone with all three parts in one format, so the time, weekday and offset
// belong to the same moment. "14:05|Tue|+0530" is split at the bars into parts 1 to 3. The label
// takes the last piece of the zone name with underscores as spaces: America/New_York reads "New
// York". LC_ALL=C keeps the weekday in English whatever the user's locale.
const char* const clocksScript = R"SH(items=()
for zone in ${(s:,:)${ZONES// /}}; do
  [[ -n $zone ]] || continue
  now=$(LC_ALL=C TZ=$zone date '+%H:%M|%a|%z')
  parts=("${(@s:|:)now}")
  items+=("$(jq -cn --arg l "${${zone:t}//_/ } · $parts[2] $parts[3]" --arg v "$parts[1]" '{label: $l, value: $v}')")
done
printf '%s\n' "${items[@]}" | jq -cs '{type: "stats", items: .}')SH";

// The pattern checks only the shape of the date; date -d then rejects impossible days such as 30
// February. Adding 86399 before the division rounds a started day up: at 18:00 on the eve 21600
// seconds remain, (21600 + 86399) / 86400 is 1, and the text is "Tomorrow". At 09:00 on the day
// itself the sum is 53999, which divides to 0 and gives "Today!".
const char* const countdownScript = R"SH([[ $DATE =~ '^[0-9]{4}-[0-9]{2}-[0-9]{2}$' ]] || warn "Date should look like 2027-01-01"
target=$(date -d "$DATE 00:00" +%s 2>/dev/null) || warn "Date should look like 2027-01-01"
now=$(date +%s)
days=$(( (target - now + 86399) / 86400 ))
if (( days > 1 )); then value="$days days"
elif (( days == 1 )); then value="Tomorrow"
elif (( days == 0 )); then value="Today!"
else value="$(( -days )) days ago"; fi
when=$(LC_ALL=C date -d "$DATE 00:00" '+%a %d %b %Y')
jq -cn --arg v "$value" --arg l "until $EVENT · $when" '{type: "stat", value: $v, label: $l}')SH";

// Linux keeps the battery's figures in /sys/class/power_supply; health is the full charge
// against the design capacity.
const char* const batteryScript = R"SH(bat=
for supply in /sys/class/power_supply/*(N); do
  [[ $(cat "$supply/type" 2>/dev/null) == Battery ]] && { bat=$supply; break; }
done
if [[ -z $bat ]]; then
  jq -cn '{type: "stat", value: "–", label: "No battery on this computer"}'
  exit 0
fi
read_num() { local v; v=$(cat "$bat/$1" 2>/dev/null); [[ $v == <-> ]] && print -r -- $v; }
charge=$(read_num capacity)
cycles=$(read_num cycle_count)
full=$(read_num energy_full); design=$(read_num energy_full_design)
if [[ -z $full || -z $design ]]; then full=$(read_num charge_full); design=$(read_num charge_full_design); fi
health=
[[ -n $full && -n $design ]] && (( design > 0 )) && health=$(( full * 100 / design ))
charging=no
[[ $(cat "$bat/status" 2>/dev/null) == Charging ]] && charging=yes
jq -cn --argjson charge "${charge:-0}" --arg charging "$charging" --arg health "$health" --arg cycles "${cycles:-–}" '
  {type: "stack", items: [
    {type: "progress", label: ("Charge" + (if $charging == "yes" then " · charging" else "" end)),
     value: $charge, max: 100, status: (if $charge < 20 then "critical" else "ok" end)},
    {type: "stats", items: [
      (if $health == "" then {label: "Health", value: "–"}
       else ($health | tonumber) as $h
         | {label: "Health", value: "\($h)%", status: (if $h < 70 then "critical" elif $h < 85 then "warning" else "ok" end)} end),
      {label: "Cycles", value: $cycles}]}]}')SH";

// The drive is the file system that holds the home folder.
const char* const diskScript = R"SH(line=$(df -Pk -- "$HOME" 2>/dev/null | tail -n 1)
read -r fs total used avail pct mount <<< "$line"
[[ $total == <-> && $avail == <-> ]] && (( total > 0 )) || warn "Disk unreadable"
used_pct=$(( (total - avail) * 100 / total ))
jq -cn --arg mount "$mount" --argjson pct "$used_pct" --arg free "$(( avail / 1048576 )) GB free of $(( total / 1048576 )) GB" '
  {type: "stack", items: [
    {type: "progress", label: $mount, value: $pct, max: 100,
     status: (if $pct > 95 then "critical" elif $pct > 85 then "warning" else "ok" end)},
    {type: "stat", value: $free}]}')SH";

// REPO becomes part of the URL path, so it must have the form owner/name before any request is
// made. curl follows redirects. A reply that arrives but has no star count shows its own message
// as the label. The last tile keeps the first ten characters of the push timestamp, which is its
// date.
const char* const githubScript = R"SH([[ $REPO =~ '^[A-Za-z0-9_.-]+/[A-Za-z0-9_.-]+$' ]] || warn "Can't load $REPO"
reply=$(curl -sfL -m 8 -H "Accept: application/vnd.github+json" "https://api.github.com/repos/$REPO") || warn "Can't load $REPO"
print -r -- "$reply" | jq -ce 'if .stargazers_count == null
  then {type: "stat", value: "–", label: (.message // "Not found"), status: "warning"}
  else {type: "stack", items: [
    {type: "stat", value: "★ \(.stargazers_count)", label: .full_name},
    {type: "stats", items: [
      {label: "Forks", value: (.forks_count | tostring)},
      {label: "Open issues", value: (.open_issues_count | tostring)},
      {label: "Updated", value: ((.pushed_at // "")[:10])}]}]} end' 2>/dev/null || warn "Can't load $REPO")SH";

using Param = GalleryWidget::Param;

// Each entry is filled by position, so its values must follow the field order of GalleryWidget;
// most neighbours are strings, and swapping two would still compile. A Param key must be exactly
// the variable that the script reads. Gallery.cpp tests the ids "weather" and "countdown" and
// shows the first Param in titles, so renaming those ids or reordering their settings changes the
// installed title.
QList<GalleryWidget> build()
{
    // The literals hold characters outside ASCII, such as "°C" and "·", so they have to be decoded
    // as UTF-8.
    const auto s = [](const char* text) { return QString::fromUtf8(text); };
    // Puts the definition of warn ahead of the body, because the shell must have read the function
    // before the first call. Scripts that use warn need w; the others take plain s.
    const auto w = [&s](const char* body) { return s(warnFunction) + s(body); };
    return {
        {s("weather"), s("Weather"), s("cloud.sun.fill"), tint("cyan"), s("Now and the next 12 hours, from Open-Meteo."), s("Everyday"), s("15m"), {Param{s("CITY"), s("City"), s("e.g. Bengaluru"), s("London"), std::nullopt}, Param{s("UNITS"), s("Units"), QString(), s("°C"), QStringList{s("°C"), s("°F")}}}, w(weatherScript)},
        {s("crypto"), s("Crypto"), s("bitcoinsign.circle.fill"), tint("orange"), s("Prices and 24 h change, from CoinGecko."), s("Money"), s("2m"), {Param{s("COINS"), s("Coins"), s("bitcoin, ethereum, solana"), s("bitcoin, ethereum, solana"), std::nullopt}, Param{s("CURRENCY"), s("Currency"), s("usd"), s("usd"), QStringList{s("usd"), s("eur"), s("gbp"), s("inr"), s("jpy")}}}, w(cryptoScript)},
        {s("stocks"), s("Stocks"), s("chart.line.uptrend.xyaxis"), tint("green"), s("Price and change today, from Yahoo Finance (delayed)."), s("Money"), s("5m"), {Param{s("TICKERS"), s("Tickers"), s("AAPL, MSFT, NVDA"), s("AAPL, MSFT, NVDA"), std::nullopt}}, w(stocksScript)},
        {s("currency"), s("Exchange rates"), s("dollarsign.arrow.circlepath"), tint("mint"), s("Daily reference rates, from the European Central Bank."), s("Money"), s("1h"), {Param{s("BASE"), s("From"), s("USD"), s("USD"), std::nullopt}, Param{s("TO"), s("To"), s("EUR, GBP, INR"), s("EUR, GBP, INR, JPY"), std::nullopt}}, w(currencyScript)},
        {s("uptime"), s("Website status"), s("network"), tint("blue"), s("Checks your sites every minute; flags beside the notch when one is down."), s("Work"), s("1m"), {Param{s("SITES"), s("Websites"), s("example.com, example.org"), s("github.com, wikipedia.org"), std::nullopt}}, s(uptimeScript)},
        {s("sports"), s("Scores"), s("sportscourt.fill"), tint("red"), s("Today's games and live scores, from ESPN."), s("Everyday"), s("2m"), {Param{s("LEAGUE"), s("League"), QString(), s("Premier League"), QStringList{s("Premier League"), s("Champions League"), s("La Liga"), s("NBA"), s("NFL"), s("MLB"), s("NHL"), s("MLS")}}}, w(sportsScript)},
        {s("hackernews"), s("Hacker News"), s("newspaper.fill"), tint("orange"), s("The front page, refreshed every 15 minutes."), s("Everyday"), s("15m"), {}, w(hackerNewsScript)},
        {s("clocks"), s("World clocks"), s("globe"), tint("indigo"), s("Time in the places your people are."), s("Work"), s("30s"), {Param{s("ZONES"), s("Time zones"), s("Europe/London, Asia/Tokyo"), s("America/New_York, Europe/London, Asia/Kolkata, Asia/Tokyo"), std::nullopt}}, s(clocksScript)},
        {s("countdown"), s("Countdown"), s("hourglass"), tint("purple"), s("Days until something you're looking forward to."), s("Everyday"), s("10m"), {Param{s("EVENT"), s("What"), s("Trip to Goa"), s("New Year"), std::nullopt}, Param{s("DATE"), s("Date (YYYY-MM-DD)"), s("2027-01-01"), s("2027-01-01"), std::nullopt}}, w(countdownScript)},
        {s("battery"), s("Battery health"), s("battery.100percent"), tint("green"), s("Charge, health and cycle count of your computer's battery."), s("Computer"), s("1m"), {}, s(batteryScript)},
        {s("disk"), s("Disk space"), s("internaldrive.fill"), tint("gray"), s("How full your computer's drive is."), s("Computer"), s("5m"), {}, w(diskScript)},
        {s("github-repo"), s("GitHub repo"), s("star.fill"), tint("yellow"), s("Stars, forks and open issues of any public repository."), s("Work"), s("30m"), {Param{s("REPO"), s("Repository"), s("owner/name"), s("git/git"), std::nullopt}}, w(githubScript)},
    };
}

} // namespace

namespace Gallery {

const QList<GalleryWidget>& all()
{
    // Built on the first call and never changed afterwards, so the references and pointers that
    // Gallery::find hands out stay valid.
    static const QList<GalleryWidget> entries = build();
    return entries;
}

} // namespace Gallery
