# Sourced by the build and test scripts: sets `job_count`, the number of jobs run at once.
# $KAVO_JOBS holds a person on a shared machine back; unset or empty, every core this process
# may use (nproc follows taskset).
job_count=${KAVO_JOBS:-}
if [ -z "$job_count" ]; then
  job_count=$(nproc)
elif ! [[ "$job_count" =~ ^[0-9]{1,4}$ ]] || [ "$((10#$job_count))" -lt 1 ]; then
  echo "KAVO_JOBS must be a whole number of jobs from 1 to 9999; it is '$KAVO_JOBS'" >&2
  exit 2
else
  job_count=$((10#$job_count))
fi
