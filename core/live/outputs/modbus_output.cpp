// The Modbus TCP server of the live values (plant::ModbusServer): on when
// the plan gives its address; says where it listens.
#include "live/output_kinds.h"

#include "link/host_port.h"
#include "servers/modbus_server.h"
#include "servers/servers_config.h"

namespace tavimo::live {

namespace {

bool wanted(const OutputPlan& plan) { return plan.modbus.has_value(); }

std::unique_ptr<sinks::LiveSink> make(const OutputPlan& plan, const OutputContext&, std::string& error)
{
    plant::ModbusServerOptions o;
    o.address = *plan.modbus;
    return plant::ModbusServer::started(o, error);
}

std::string startedText(const sinks::LiveSink& output)
{
    const auto& server = static_cast<const plant::ModbusServer&>(output);
    return "Modbus server on " + link::hostPortText(server.address().host, server.port());
}

// [SERVERS] MODBUS=1 with MODBUS_ADDRESS (the window's default when absent).
void configure(files::ConfigReader& file, OutputPlan& plan)
{
    plan.modbus = configuredServer(file, plant::ServerKind::Modbus);
}

std::string describe(const OutputPlan& plan)
{
    return "Modbus TCP server on " + link::hostPortText(plan.modbus->host, plan.modbus->port);
}

} // namespace

OutputKind modbusOutput() { return {"Modbus", "--modbus", wanted, make, startedText, configure, describe}; }

} // namespace tavimo::live
