#!/usr/bin/env python3
"""Reads the transfer log's CSV sample with Python's csv module, a reader we
did not write, and checks every field came through intact.

Usage: check_log_csv.py APP_TEST_BINARY
"""
import csv
import os
import subprocess
import sys
import tempfile

EXPECTED = [
    ["序号", "时间", "位顺序", "字节数", "发送的数据", "读入的数据", '结果, "说明"'],
    ["", "", "", "", "", "", "最早的 1 条已丢弃"],
    ["2", "2026-12-13 08:09:10.045", "低位在前", "1", "0F", "F0", '完成,\r\n第二行 "引号"'],
    ["3", "2026-12-13 08:09:10.045", "", "", "", "", "打开设备失败!"],
]


def main():
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "log.csv")
        env = dict(os.environ, SPIDEMO_LOG_CSV_SAMPLE=path)
        subprocess.run([sys.argv[1], "--gtest_filter=TransferLogTest.WritesTheCsvSampleWhenAsked"],
                       env=env, check=True, stdout=subprocess.DEVNULL)
        raw = open(path, "rb").read()
        if not raw.startswith(b"\xef\xbb\xbf"):
            sys.exit("no UTF-8 byte-order mark")
        # utf-8-sig takes the mark off, as a spreadsheet does; newline="" lets
        # the reader see the line breaks inside quoted fields.
        with open(path, encoding="utf-8-sig", newline="") as f:
            rows = list(csv.reader(f, strict=True))
    if rows != EXPECTED:
        for got, want in zip(rows, EXPECTED):
            if got != want:
                print("got  ", got, "\nwant ", want)
        sys.exit(f"the CSV reads back differently ({len(rows)} rows, {len(EXPECTED)} expected)")
    print(f"ok: {len(rows)} records read back intact")


if __name__ == "__main__":
    main()
