#!/usr/bin/env python3
"""Opens a workbook with a real spreadsheet reader (xlrd) and compares every cell and
sheet name with the expectation file that the writing test left beside it."""
import os
import sys

import xlrd


def unescape(text):
    out, i = [], 0
    while i < len(text):
        if text[i] == '\\' and i + 1 < len(text):
            out.append({'\\': '\\', 'r': '\r', 'n': '\n', 't': '\t'}[text[i + 1]])
            i += 2
        else:
            out.append(text[i])
            i += 1
    return ''.join(out)


def read_expected(path):
    sheets, cells = [], {}
    with open(path, encoding='utf-8', newline='\n') as f:
        for line in f.read().split('\n'):
            if not line:
                continue
            parts = line.split('\t')
            if parts[0] == 'sheet':
                sheets.append(parts[1])
                cells[len(sheets) - 1] = {}
            else:
                _, sheet, row, column, kind, value = parts
                value = int(value) if kind == 'n' else unescape(value)
                cells[int(sheet)][(int(row), int(column))] = (kind, value)
    return sheets, cells


def main(workbook_path, expected_path):
    sheets, expected = read_expected(expected_path)
    failures = []
    # the formatting records must parse too, as a spreadsheet program reads them
    for formatting in (False, True):
        book = xlrd.open_workbook(workbook_path, formatting_info=formatting, ragged_rows=True)
        if book.sheet_names() != sheets:
            failures.append('sheets %r, expected %r' % (book.sheet_names(), sheets))
            break
        for index, name in enumerate(sheets):
            sheet = book.sheet_by_index(index)
            found = {}
            for row in range(sheet.nrows):
                for column in range(sheet.row_len(row)):
                    cell = sheet.cell(row, column)
                    if cell.ctype == xlrd.XL_CELL_EMPTY or cell.ctype == xlrd.XL_CELL_BLANK:
                        continue
                    if cell.ctype == xlrd.XL_CELL_NUMBER:
                        found[(row, column)] = ('n', cell.value)
                    elif cell.ctype == xlrd.XL_CELL_TEXT:
                        found[(row, column)] = ('t', cell.value)
                    else:
                        found[(row, column)] = ('?', cell.value)
            for place in sorted(set(found) | set(expected[index])):
                if found.get(place) != expected[index].get(place):
                    failures.append('%s!R%dC%d: found %r, expected %r'
                                    % (name, place[0], place[1], found.get(place), expected[index].get(place)))
    for failure in failures[:40]:
        print(failure)
    if failures:
        print('%d cell(s) differ' % len(failures))
        return 1
    print('%s: %d sheet(s), %d cell(s) as expected'
          % (workbook_path, len(sheets), sum(len(c) for c in expected.values())))
    return 0


if __name__ == '__main__':
    result = main(sys.argv[1], sys.argv[2])
    # the closing line scripts/ran-to-end asks for: the check ran to its end
    if os.environ.get('HK_TEST_END'):
        print('hk-test-end %s: workbook checked' % os.environ['HK_TEST_END'])
    sys.exit(result)
