#!/usr/bin/env python3
"""Prints the version information of a Windows file, read as the raw
VERSIONINFO resource on standard input (wrestool -x --raw -t 16 FILE): the
four numbers of FILEVERSION and of PRODUCTVERSION, then each string of its
string tables as NAME=VALUE."""

import struct
import sys

SIGNATURE = 0xFEEF04BD


def aligned(offset):
    return (offset + 3) & ~3


def blocks(data, start, end):
    """Yields (key, value, children) of each block from start to end: a
    block is its length, its value's length, whether the value is text, its
    key in UTF-16, its value and its children, each on four bytes."""
    while start + 6 <= end:
        length, value_length, text = struct.unpack_from('<3H', data, start)
        if length == 0:
            return
        key_end = start + 6
        while data[key_end:key_end + 2] != b'\0\0':
            key_end += 2
        key = data[start + 6:key_end].decode('utf-16-le')
        value_start = aligned(key_end + 2)
        value_end = value_start + (2 * value_length if text else value_length)
        value = data[value_start:value_end]
        if text:
            value = value.decode('utf-16-le').rstrip('\0')
        children = list(blocks(data, aligned(value_end), start + length))
        yield key, value, children
        start = aligned(start + length)


def numbers(most, least):
    return f'{most >> 16}.{most & 0xFFFF}.{least >> 16}.{least & 0xFFFF}'


def main():
    data = sys.stdin.buffer.read()
    roots = list(blocks(data, 0, len(data)))
    if len(roots) != 1 or roots[0][0] != 'VS_VERSION_INFO':
        sys.exit('versioninfo.py: no VS_VERSION_INFO on standard input')
    _, fixed, children = roots[0]
    if len(fixed) < 24 or struct.unpack_from('<I', fixed)[0] != SIGNATURE:
        sys.exit('versioninfo.py: VS_VERSION_INFO has no fixed file information')
    file_ms, file_ls, product_ms, product_ls = struct.unpack_from('<4I', fixed, 8)
    print('FILEVERSION', numbers(file_ms, file_ls))
    print('PRODUCTVERSION', numbers(product_ms, product_ls))
    for key, _, tables in children:
        if key == 'StringFileInfo':
            for _, _, strings in tables:
                for name, value, _ in strings:
                    print(f'{name}={value}')


main()
