#!/usr/bin/env bash
# Makes sure cupsd runs and that the PDF queue the printing tests use exists.
set -euo pipefail
queue=${TALWICK_TEST_QUEUE:-TalwickPDF}
sudo=""
[[ $(id -u) -eq 0 ]] || sudo="sudo"
if ! lpstat -r 2>/dev/null | grep -q "is running"; then
  $sudo mkdir -p /run/cups /var/spool/cups-pdf
  $sudo cupsd
  for _ in $(seq 1 50); do
    lpstat -r 2>/dev/null | grep -q "is running" && break
    sleep 0.2
  done
fi
if ! lpstat -p "$queue" >/dev/null 2>&1; then
  ppd=$(lpinfo -m 2>/dev/null | awk '/CUPS-PDF/ {print $1; exit}')
  $sudo lpadmin -p "$queue" -E -v cups-pdf:/ -m "${ppd:-lsb/usr/cups-pdf/CUPS-PDF_opt.ppd}"
  $sudo cupsenable "$queue"
  $sudo cupsaccept "$queue"
fi
