# Sourced by the test scripts that wait on a program under Xvfb or Wine:
# they wait for what they wait for, never for a fixed time.

# wait_for SECONDS COMMAND...: the command succeeds within SECONDS, tried
# every 20 ms; status 1 when it never did.
wait_for() {
    local limit=$1 tries=0
    shift
    until "$@"; do
        [ "$tries" -ge "$((limit * 50))" ] && return 1
        sleep 0.02
        tries=$((tries + 1))
    done
}
