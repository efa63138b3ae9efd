#!/usr/bin/env bash
# Makes sure cupsd runs and that the cups-pdf queue the printing tests use exists, is enabled and
# accepts jobs. Safe to run again: it changes only what is missing. Runs as root, or through sudo.
set -euo pipefail
queue=${TALWICK_TEST_QUEUE:-TalwickPDF}

as_root=()
if [[ $(id -u) -ne 0 ]]; then
  command -v sudo >/dev/null || { echo "start-cups.sh: needs root or sudo" >&2; exit 1; }
  as_root=(sudo)
fi

scheduler_running() {
  local status
  status=$(lpstat -r 2>/dev/null || true)
  [[ $status == *"is running"* ]]
}

if ! scheduler_running; then
  "${as_root[@]}" mkdir -p /run/cups
  "${as_root[@]}" cupsd
  for _ in $(seq 1 100); do
    scheduler_running && break
    sleep 0.2
  done
  scheduler_running || { echo "start-cups.sh: cupsd did not start" >&2; exit 1; }
fi

if ! lpstat -p "$queue" >/dev/null 2>&1; then
  [[ -x /usr/lib/cups/backend/cups-pdf ]] || {
    echo "start-cups.sh: the cups-pdf backend is missing (package printer-driver-cups-pdf)" >&2
    exit 1
  }
  models=$(lpinfo -m 2>/dev/null || true)
  model=$(awk '$1 ~ /CUPS-PDF_noopt\.ppd$/ {print $1; exit}' <<<"$models")
  [[ -n $model ]] || model=$(awk '$1 ~ /CUPS-PDF.*\.ppd$/ {print $1; exit}' <<<"$models")
  if [[ -n $model ]]; then
    "${as_root[@]}" lpadmin -p "$queue" -v cups-pdf:/ -m "$model"
  else
    ppd=$(ls /usr/share/ppd/cups-pdf/CUPS-PDF*.ppd 2>/dev/null | head -n 1 || true)
    [[ -n $ppd ]] || { echo "start-cups.sh: no CUPS-PDF driver found" >&2; exit 1; }
    "${as_root[@]}" lpadmin -p "$queue" -v cups-pdf:/ -P "$ppd"
  fi
fi

# cups-pdf rewrites what it gets through Ghostscript; text in the PostScript that pdftocairo makes
# stays text there, so tests can read printed PDFs back with pdftotext.
"${as_root[@]}" lpadmin -p "$queue" -o pdftops-renderer-default=pdftocairo
# A4 whatever paper the machine's locale prefers, so that tests see the same queue everywhere.
"${as_root[@]}" lpadmin -p "$queue" -o PageSize=A4
# cups-pdf names a PDF after its document's title, so a job with the title of an earlier one, or with
# none, would overwrite that one's file: here every file ends in its job number ("Title-job_12.pdf").
"${as_root[@]}" lpadmin -p "$queue" -o Label-default=2

# The scheduler keeps the history of at most 500 finished jobs, and the printing tests count the
# jobs that finish: the queue starts each run with none left over from earlier runs.
"${as_root[@]}" cancel -a -x "$queue" 2>/dev/null || true

# Enabled and accepting, whatever state an earlier run or a person left the queue in.
"${as_root[@]}" cupsenable "$queue"
"${as_root[@]}" cupsaccept "$queue"

# A machine without a default printer gets this queue as its default.
default=$(lpstat -d 2>/dev/null || true)
if [[ $default != *"system default destination:"* ]]; then
  "${as_root[@]}" lpadmin -d "$queue"
fi

lpstat -p "$queue"
