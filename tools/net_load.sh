#!/usr/bin/env bash
# The network load run: one host and 29 players (30 processes of the headless peer tool) on 127.0.0.1
# exchange their vehicle state every 125 ms for a minute, while a hostile sender throws junk at the
# host's port from the start (datagrams of 4,097 bytes and 64 KB, random bytes, truncated headers, and
# forged connection requests from one or more loopback addresses). It checks that every process lasts
# the run, joins and sees all 30 players, that no session ends, and that no process's resident memory
# grows after its first 10 s; it prints the bandwidth per peer, the state latency, the join times and
# what the host dropped.
#   tools/net_load.sh [build folder, default build] [seconds, default 60] [players, default 30]
#                     [forged requests a second, default 1000; 0: no hostile sender]
#                     [addresses they come from, default 1]
set -euo pipefail
build="${1:-build}"
seconds="${2:-60}"
players="${3:-30}"
connects="${4:-1000}"
addresses="${5:-1}"
tool="$build/bin/vantor_net_peer_tool"
hostile="$build/bin/vantor_net_hostile_tool"
[ -x "$tool" ] || { echo "no $tool: build the target vantor_net_peer_tool first" >&2; exit 2; }
[ "$connects" = 0 ] || [ -x "$hostile" ] ||
  { echo "no $hostile: build the target vantor_net_hostile_tool first" >&2; exit 2; }
out=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$out"' EXIT

"$tool" --host 0 --name Host --seconds "$((seconds + 10))" > "$out/p1.txt" &
for _ in $(seq 50); do grep -q '^port ' "$out/p1.txt" 2>/dev/null && break; sleep 0.1; done
port=$(sed -n 's/^port //p' "$out/p1.txt")
[ -n "$port" ] || { echo "the host did not start" >&2; exit 1; }
if [ "$connects" != 0 ]; then
  "$hostile" --port "$port" --seconds "$seconds" --connects "$connects" --addresses "$addresses" > "$out/hostile.txt" &
fi
for i in $(seq 2 "$players"); do
  "$tool" --join "$port" --name "P$i" --seconds "$((seconds + 10 - i / 5))" > "$out/p$i.txt" &
  sleep 0.15
done
wait

status=0
full=$(seq -s ' ' 1 "$players")
for i in $(seq 1 "$players"); do
  f="$out/p$i.txt"
  grep -q '^stats ' "$f" || { echo "process $i did not finish"; status=1; continue; }
  grep -q "^players $full\$" "$f" || { echo "process $i never saw all $players players"; status=1; }
  if grep -q '^session ended' "$f"; then echo "process $i: its session ended"; status=1; fi
  first=$(awk '$1 == "rss" && $2 == 10 {print $3}' "$f")
  last=$(awk '$1 == "rss" {v = $3} END {print v}' "$f")
  if [ -n "$first" ] && [ -n "$last" ] && [ "$last" -gt $((first + first / 10 + 1024)) ]; then
    echo "process $i grew from $first kB to $last kB"; status=1
  fi
done
echo "per peer (host first): sent received app_in/s wire_out/s wire_in/s latency_avg latency_max rss_10s rss_end"
for i in $(seq 1 "$players"); do
  f="$out/p$i.txt"
  awk -v i="$i" '
    $1 == "rss" { if ($2 == 10) r10 = $3; rend = $3 }
    $1 == "stats" { for (k = 2; k <= NF; ++k) { split($k, kv, "="); s[kv[1]] = kv[2] } }
    END { printf "p%-3s %6s %7s %9s %10s %9s %8s ms %5s ms %7s %7s kB\n", i, s["sent"], s["received"], s["bytes_per_s"],
          s["wire_out_per_s"], s["wire_in_per_s"], s["latency_avg_ms"], s["latency_max_ms"], r10, rend }' "$f"
done
awk '$1 == "stats" { for (k = 2; k <= NF; ++k) { split($k, kv, "="); s[kv[1]] += kv[2] } ++n }
     END { if (n) printf "mean of %d peers: wire out %.0f B/s, wire in %.0f B/s, state latency %.2f ms\n", n,
           s["wire_out_per_s"] / n, s["wire_in_per_s"] / n, s["latency_avg_ms"] / n }' "$out"/p*.txt
joins=$(cat "$out"/p*.txt | awk '$1 == "joined" { n++; s += $2; if ($2 > m) m = $2 }
  END { if (n) printf "%d joins: mean %.0f ms, longest %d ms", n, s / n, m }')
echo "${joins:-no joins}"
if [ -f "$out/hostile.txt" ]; then
  echo "hostile sender ($connects forged requests/s from $addresses address(es)): $(cat "$out/hostile.txt")"
  awk '$1 == "stats" { for (k = 2; k <= NF; ++k) { split($k, kv, "="); s[kv[1]] = kv[2] }
       printf "host dropped: socket errors %s, malformed %s, refused joins %s, bad seals %s, malformed messages %s\n",
              s["socket_errors"], s["malformed"], s["refused_joins"], s["bad_seals"], s["dropped_messages"] }' "$out/p1.txt"
fi
[ "$status" -eq 0 ] && echo "load run passed" || echo "load run FAILED"
exit "$status"
