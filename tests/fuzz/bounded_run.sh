#!/usr/bin/env bash
# One bounded fuzz run, in the current folder: a fixed number of inputs from
# the seeds with a fixed seed, so that every machine fuzzes a target as
# much, stopped early only at the deadline all bounded runs share (a file
# holding the time, in seconds since the epoch, by which they end).
#   bounded_run.sh FUZZER SEEDS INPUTS MAX_LEN DEADLINE_FILE
set -u
fuzzer=$1 seeds=$2 inputs=$3 max_len=$4 deadline_file=$5
left=$(($(cat "$deadline_file") - $(date +%s)))
[ "$left" -ge 1 ] || left=1
rm -rf corpus && mkdir -p corpus artifacts tmp || exit 1
"$fuzzer" -seed=1 -runs="$inputs" -max_total_time="$left" -max_len="$max_len" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix=artifacts/ corpus "$seeds" >log 2>&1
status=$?
cat log
done=$(sed -n 's/^stat::number_of_executed_units: //p' log)
if [ "$status" = 0 ] && [ "${done:-0}" -lt "$inputs" ]; then
    echo "the bounded runs' deadline came after ${done:-0} of $inputs inputs"
fi
exit "$status"
