#!/usr/bin/python3
"""A Modbus TCP client (pymodbus) for the end-to-end tests of watch --modbus.

Usage: modbus_client.py MODE PORT [N]; it talks to 127.0.0.1 only and prints
one JSON object per line of what it read, for the test to check.
  read N   N rounds, 10 a second: ID0 (03), ID3 (04), ID1 (03), 128..130 (04)
  errors   the exception codes of writes (06, 16), reads outside the map and
           functions not served (07, 08 with data)
  identity the device identification: the basic stream, object 2 alone and
           the exception code for an object there is not
  clients  8 clients read at once; a 9th reads, the first is closed; the
           other 7 read again
  stuck    a silent client and one that asks without reading its answers,
           while a third reads until the tick number has grown by 10
"""
import json
import socket
import struct
import sys
import time

from pymodbus.client import ModbusTcpClient
from pymodbus.mei_message import ReadDeviceInformationRequest

HOST = "127.0.0.1"


def client(port):
    c = ModbusTcpClient(HOST, port=port, timeout=10, retries=0)
    if not c.connect():
        raise SystemExit("cannot connect")
    return c


def registers(result):
    if result.isError():
        raise SystemExit(f"error: {result}")
    return list(result.registers)


def code(result):
    return getattr(result, "exception_code", None) if result.isError() else 0


def tick_number(c):
    r = registers(c.read_input_registers(129, 2, slave=1))
    return r[0] << 16 | r[1]


def read(port, rounds):
    c = client(port)
    for i in range(rounds):
        print(json.dumps({
            "id0": registers(c.read_holding_registers(0, 16, slave=i % 3)),
            "id3": registers(c.read_input_registers(48, 16, slave=200)),
            "id1": registers(c.read_holding_registers(16, 16, slave=0)),
            "line": registers(c.read_input_registers(128, 3, slave=1)),
        }), flush=True)
        time.sleep(0.1)


def plc(port, rounds):
    """A PLC polling the four first controllers' blocks every 100 ms."""
    c = client(port)
    for i in range(rounds):
        print(json.dumps({"registers": registers(c.read_holding_registers(0, 64, slave=1))}), flush=True)
        time.sleep(0.1)


def errors(port):
    c = client(port)
    print(json.dumps({
        "06": code(c.write_register(0, 1, slave=1)),
        "16": code(c.write_registers(0, [1, 2], slave=1)),
        "200": code(c.read_holding_registers(200, 1, slave=1)),
        "120+16": code(c.read_input_registers(120, 16, slave=1)),
        "07": code(c.read_exception_status(slave=1)),
        "08": code(c.diag_query_data(0x1234, slave=1)),
        "after": len(registers(c.read_holding_registers(129, 2, slave=1))),
    }))


def identity(port):
    c = client(port)

    def ask(read_code, object_id):
        return c.execute(ReadDeviceInformationRequest(read_code=read_code, object_id=object_id, slave=1))

    basic = ask(1, 0)
    one = ask(4, 2)
    print(json.dumps({
        "conformity": basic.conformity,
        "basic": {str(k): v.decode() for k, v in basic.information.items()},
        "object2": {str(k): v.decode() for k, v in one.information.items()},
        "object9": code(ask(4, 9)),
    }))


def closed(sock):
    """Whether the server closed the socket (waiting up to 30 s)."""
    sock.settimeout(30)
    try:
        return sock.recv(64) == b""
    except ConnectionResetError:
        return True
    except socket.timeout:
        return False


def clients(port):
    eight = [client(port) for _ in range(8)]
    first = [len(registers(c.read_holding_registers(129, 2, slave=1))) == 2 for c in eight]
    ninth = client(port)
    ninth_read = len(registers(ninth.read_holding_registers(129, 2, slave=1))) == 2
    first_closed = closed(eight[0].socket)
    again = [len(registers(c.read_input_registers(129, 2, slave=1))) == 2 for c in eight[1:]]
    print(json.dumps({"first": first, "ninth": ninth_read, "first_closed": first_closed, "again": again}))


def stuck(port):
    silent = socket.create_connection((HOST, port))
    flooder = socket.create_connection((HOST, port))
    flooder.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
    flooder.setblocking(False)
    request = struct.pack(">HHHBBHH", 1, 0, 6, 1, 3, 0, 125)
    sent = 0
    try:
        for _ in range(100000):
            flooder.send(request)
            sent += 1
    except (BlockingIOError, ConnectionResetError, BrokenPipeError):
        pass
    reader = client(port)
    start = tick_number(reader)
    end = start
    deadline = time.monotonic() + 120
    while end < start + 10 and time.monotonic() < deadline:
        time.sleep(0.1)
        end = tick_number(reader)
    print(json.dumps({"from": start, "to": end, "sent": sent}))
    silent.close()
    flooder.close()


def main():
    mode, port = sys.argv[1], int(sys.argv[2])
    if mode == "read":
        read(port, int(sys.argv[3]))
    elif mode == "plc":
        plc(port, int(sys.argv[3]))
    elif mode == "errors":
        errors(port)
    elif mode == "identity":
        identity(port)
    elif mode == "clients":
        clients(port)
    elif mode == "stuck":
        stuck(port)
    else:
        raise SystemExit(f"unknown mode {mode}")


if __name__ == "__main__":
    main()
