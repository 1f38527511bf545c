#!/usr/bin/env bash
# Takes docs/screenshots/sustained-fall.png: varnel-cli sustained on a disk whose write limit
# falls from 40 MB/s to 8 MB/s once it has taken 200 MB, as a drive's fast cache runs out, drawn
# by the Speed over time window against the GB written. The disk is ext4 on a sparse loop device
# (large enough that 300 MB lie beyond the 2 GiB reserve) in a private mount namespace; the
# program runs in a blkio cgroup. Needs root.
#   scripts/screenshot_sustained_chart.sh [build/default]
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-${root}/build/default}"
[[ $(id -u) -eq 0 ]] || { echo "sustained shot: needs root (loop device, cgroup)" >&2; exit 1; }
cmake --build "${build}" --target varnel-cli chart_picture >/dev/null

if [[ -z "${VARNEL_SHOT_PRIVATE:-}" ]]; then
    VARNEL_SHOT_PRIVATE=1 exec unshare -m --propagation private "$0" "${build}"
fi

work="$(mktemp -d)"
loop=""
group="/sys/fs/cgroup/blkio/varnel-sustained-shot-$$"
cleanup() {
    umount "${work}/disk" 2>/dev/null || true
    [[ -n "${loop}" ]] && losetup -d "${loop}" 2>/dev/null || true
    echo $$ >/sys/fs/cgroup/blkio/cgroup.procs 2>/dev/null || true
    rmdir "${group}" 2>/dev/null || true
    rm -rf "${work}"
}
trap cleanup EXIT

truncate -s 2600M "${work}/disk.img"
loop="$(losetup -f --show --direct-io=on "${work}/disk.img")"
mkfs.ext4 -q -E lazy_itable_init=0,lazy_journal_init=0 "${loop}"
mkdir -p "${work}/disk"
mount "${loop}" "${work}/disk"
sync
device="$(lsblk -dno MAJ:MIN "${loop}" | tr -d ' ')"
name="$(basename "${loop}")"
mkdir "${group}"
echo "${device} $((40 * 1048576))" >"${group}/blkio.throttle.write_bps_device"

(
    echo "${BASHPID}" >"${group}/cgroup.procs"
    exec "${build}/cli/varnel-cli" sustained --dir "${work}/disk" --size-mb 300 --yes \
        --json "${work}/sustained.json"
) 2>"${work}/errors.txt" &
cli=$!
# Lowered once the device has taken 200 MB of the write (after the first seconds' estimate).
until grep -q "Sustained write of" "${work}/errors.txt" 2>/dev/null; do sleep 0.01; done
start=$(awk '{print $7}' "/sys/block/${name}/stat")
until (( ($(awk '{print $7}' "/sys/block/${name}/stat") - start) * 512 >= 200 * 1048576 )); do
    sleep 0.01
done
echo "${device} $((8 * 1048576))" >"${group}/blkio.throttle.write_bps_device"
wait "${cli}"
cat "${work}/errors.txt"

mkdir -p "${root}/docs/screenshots"
"${build}/chart_picture" "${root}/docs/screenshots/sustained-fall.png" "${work}/sustained.json"
python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["sustained"]["sentence"])' \
    "${work}/sustained.json"
echo "sustained shot: wrote docs/screenshots/sustained-fall.png"
