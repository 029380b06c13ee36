#!/usr/bin/env bash
# Durability trace (run by hand, not by CI): runs each file-changing
# operation of the editor's core once under a recording fault plan (the
# crash driver's child, "trace" mode) and reads its file steps in order,
# as a power cut would leave them: a file's data reaches the disk only
# through a flush of that file (or of its file system), a name change
# (create, rename, copy into place, delete, make a folder) only through a
# flush of its folder. It reports every step that a later step relies on
# before it is on the disk:
#   - a new file renamed over its target before its data was flushed;
#   - a kept version (an aside name "<name>.<16 hex>.replaced") deleted
#     while its successor's data or name change is not on the disk;
#   - a new file, or a name change that put one in place, never flushed by
#     the end of the operation (clean-ups - temporaries, staging folders, a
#     record that goes - may stay unflushed: the next start finishes them).
# A copy (one step) is followed by a flush of its temporary (".fsw-copy-*":
# its data, before its rename into place) unless the copy only stages a
# file that is flushed by its own name later. Writes and flushes through a
# handle belong to the file created last.
#
#   scripts/fault/durability-trace.sh [build folder] [operation ...]
#
# Prints per operation: file steps, renames, data flushes, folder flushes,
# problems (and each problem below the table). Exit status 1 when any
# operation has one.
set -u
build=${1:-build/test}
shift 1 2>/dev/null || shift $#
operations=("$@")
if [ ${#operations[@]} -eq 0 ]; then
  operations=(project-save project-load project-load-memory selective-load selective-load-over-item project-store-as
              backup scene-store library-store library-move archive-unpack library-store-unsettled)
fi
child="$build/lib/ZorvanCore/devctrl_crash_child"
if [ ! -x "$child" ]; then
  echo "build the child first: cmake --build $build --target devctrl_crash_child" >&2
  exit 2
fi
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
top=$(mktemp -d /tmp/durability-trace.XXXXXX)
problems=0
printf '%-26s %6s %8s %8s %8s %9s\n' operation steps renames "data" folders problems
for op in "${operations[@]}"; do
  base="$top/$op"
  mkdir -p "$base"
  "$child" "$op" "$base" prepare >/dev/null 2>&1 || { echo "$op: prepare failed" >&2; exit 1; }
  find "$base/work" -type d > "$base/folders-before"
  "$child" "$op" "$base" trace > "$base/trace" 2>/dev/null || { echo "$op: run failed" >&2; exit 1; }
  awk -v before="$base/folders-before" -v op="$op" -v report="$base/report" '
    # (no interval expressions: mawk has none)
    function folderOf(p) { sub(/\/[^\/]*$/, "", p); return p }
    # "a/b/../c" as "a/c"
    function plain(p,   n, i, part, out, k) {
      n = split(p, part, "/"); k = 0
      for (i = 1; i <= n; ++i) {
        if (part[i] == ".." && k > 0 && out[k] != "") { --k } else { out[++k] = part[i] }
      }
      p = out[1]; for (i = 2; i <= k; ++i) p = p "/" out[i]
      return p
    }
    # Where a file waits before anything relies on it: a temporary, a
    # staging folder, a bank swap copy.
    function staging(p) { return p ~ /\/\.projectStaging-|\/\.memory\.staged\/|\.extract-[^\/]*\/|\.(tmp|saving|part|writing|extracting)$/ }
    function problem(n, text) { ++found; print op ": step " n ": " text > report }
    function unplace(folder,   q) { for (q in placed) if (folderOf(q) == folder) delete placed[q] }
    BEGIN { while ((getline line < before) > 0) existed[line] = 1 }
    {
      n = $1; kind = $2
      rest = substr($0, length($1) + length($2) + 3)
      arrow = index(rest, " -> ")
      path = arrow ? substr(rest, 1, arrow - 1) : rest
      other = arrow ? plain(substr(rest, arrow + 4)) : ""
      path = plain(path)
      if (kind == "create") {
        fresh[path] = 1; data[path] = 0; current = path; placed[path] = n
      } else if (kind == "write") {
        if (current != "") data[current] = 0
      } else if (kind == "flush" && path == "(handle)") {
        if (current != "") data[current] = 1; ++dataFlushes
      } else if (kind == "flush" && path ~ /\/\.fsw-copy-[^\/]*$/) {
        copied = lastCopy[folderOf(path)]; if (copied != "") data[copied] = 1; ++dataFlushes
      } else if (kind == "flush" && (path in fresh)) {
        data[path] = 1; ++dataFlushes
      } else if (kind == "flush") {
        unplace(path); ++folderFlushes
      } else if (kind == "flushfs") {
        for (q in fresh) data[q] = 1; for (q in placed) delete placed[q]; ++folderFlushes
      } else if (kind == "copy") {
        fresh[other] = 1; data[other] = 0; lastCopy[folderOf(other)] = other; placed[other] = n
      } else if (kind == "rename") {
        ++renames
        if ((path in fresh) && !data[path] && !staging(other))
          problem(n, "renamed into place before its data reached the disk: " path " -> " other)
        fresh[other] = 1; data[other] = (path in fresh) ? data[path] : 1; delete fresh[path]
        delete placed[path]; placed[other] = n
      } else if (kind == "delete") {
        delete fresh[path]; delete placed[path]
        if (path ~ /\.[0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f]\.replaced$/) {
          successor = path; sub(/\.[0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f]\.replaced$/, "", successor)
          if ((successor in fresh) && !data[successor])
            problem(n, "kept version deleted while its successor'"'"'s data is not on the disk: " path)
          if (successor in placed)
            problem(n, "kept version deleted while its successor'"'"'s name (step " placed[successor] ") is not on the disk: " path)
        }
      } else if (kind == "directory" && !(path in existed)) {
        placed[path] = n; existed[path] = 1
      }
    }
    END {
      for (q in fresh) if (!data[q] && !staging(q) && q !~ /\/\.fsw-copy-/) problem("end", "data never flushed: " q)
      for (q in placed) if (!staging(q) && (q in existed || q in fresh)) problem(placed[q], "put in place, its name never flushed: " q)
      printf "%s %d %d %d %d\n", NR, renames, dataFlushes, folderFlushes, found
    }' "$base/trace" > "$base/counts"
  read -r steps renames dataFlushes folderFlushes found < "$base/counts"
  printf '%-26s %6s %8s %8s %8s %9s\n' "$op" "$steps" "$renames" "$dataFlushes" "$folderFlushes" "$found"
  problems=$((problems + found))
done
for op in "${operations[@]}"; do
  [ -s "$top/$op/report" ] && sed "s|$top/$op/work/||g" "$top/$op/report"
done
if [ "$problems" -eq 0 ]; then
  rm -rf "$top"
else
  echo "traces kept in $top" >&2
fi
exit $(( problems > 0 ? 1 : 0 ))
