#!/usr/bin/env bash
# The main job's plays, once build/ holds the build (./scripts/run.sh builds
# it first): install the PCL 5e, the PCL XL and the PostScript printer and
# play the sample job on each (the PCL XL printer through the kernel-mode
# graphics library, whose heap report goes to debug.log in the state
# directory, .pdroot/ or $PD_ROOT), then again on the PCL 5e printer drawn
# in bands, the four-up job, the reversed job with the driver's copies, the
# watermarked job with its job strings, the booklet and the manual-duplex
# job; prints where each job's PJL-framed file went, and writes the PCL 5e
# printer's property-sheet pages as pictures to build/sheets.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/build/host/host" install --model pcl5e
"$root/build/host/host" install --model pclxl
"$root/build/host/host" install --model postscript
"$root/build/host/host" properties --png "$root/build/sheets" >/dev/null
echo "The PCL 5e printer's property-sheet pages as pictures: $root/build/sheets"
job_file=$("$root/build/host/host" play "$root/host/jobs/sample.job")
echo "The sample job's PCL 5e file: $job_file"
xl_job_file=$("$root/build/host/host" play "$root/host/jobs/sample.job" --printer "Office Laser XL")
echo "The sample job's PCL XL file: $xl_job_file"
ps_job_file=$("$root/build/host/host" play "$root/host/jobs/sample.job" --printer "Office Laser PS")
echo "The sample job's PostScript file: $ps_job_file"
banded_file=$("$root/build/host/host" play "$root/host/jobs/sample.job" --render all)
echo "The sample job's PCL 5e file drawn in bands: $banded_file"
nup_file=$("$root/build/host/host" play "$root/host/jobs/nup.job")
echo "The four-up job's PCL 5e file: $nup_file"
reverse_file=$("$root/build/host/host" play "$root/host/jobs/reverse.job")
echo "The reversed job's PCL 5e file, three copies a page made by the driver: $reverse_file"
watermark_file=$("$root/build/host/host" play "$root/host/jobs/watermark.job")
echo "The watermarked job's PCL 5e file, a red pattern mark on each page: $watermark_file"
booklet_file=$("$root/build/host/host" play "$root/host/jobs/booklet.job")
echo "The booklet's PCL 5e file, two pages a side in folding order: $booklet_file"
# Last: its manual word ticks the printer's manual-duplex option for good.
duplex_file=$("$root/build/host/host" play "$root/host/jobs/duplex.job")
echo "The manual-duplex job's PCL 5e file, both sides in two passes: $duplex_file"
