// Hand-written ASCII FBX 7.4 files for loader tests: nodes with transforms
// and pivots, quads, meshes without uvs or normals, and uv/normal layers in
// the mappings the writer of the generator never uses.
#pragma once

#include <sstream>
#include <string>
#include <vector>

namespace fbxtext {

// Comma-separated values; doubles with enough digits to read back exactly.
template <typename T>
std::string list(const std::vector<T>& values) {
    std::ostringstream out;
    out.precision(17);
    for (std::size_t i = 0; i < values.size(); ++i) out << (i ? "," : "") << values[i];
    return out.str();
}

template <typename T>
std::string array(const char* name, const std::vector<T>& values) {
    return std::string("\t\t") + name + ": *" + std::to_string(values.size()) + " {\n\t\t\ta: " + list(values) +
           "\n\t\t}\n";
}

// A layer element: kind "Normal" or "UV"; mapping "ByPolygonVertex" or
// "ByVertice" (FBX's name for by control point); index empty for Direct.
inline std::string layerElement(const std::string& kind, const std::string& mapping, const std::vector<double>& values,
                                const std::vector<int>& index = {}) {
    std::ostringstream out;
    out << "\t\tLayerElement" << kind << ": 0 {\n\t\t\tVersion: 101\n\t\t\tName: \"\"\n"
        << "\t\t\tMappingInformationType: \"" << mapping << "\"\n"
        << "\t\t\tReferenceInformationType: \"" << (index.empty() ? "Direct" : "IndexToDirect") << "\"\n";
    const std::string valueName = kind == "UV" ? "UV" : "Normals";
    out << "\t" << array(valueName.c_str(), values);
    if (!index.empty()) out << "\t" << array(kind == "UV" ? "UVIndex" : "NormalsIndex", index);
    out << "\t\t}\n";
    return out.str();
}

// A mesh geometry. polygonVertexIndex uses FBX's convention: the last corner
// of each polygon is stored as -(index + 1).
inline std::string geometry(long id, const std::vector<double>& vertices, const std::vector<int>& polygonVertexIndex,
                            const std::string& layers = "") {
    std::ostringstream out;
    out << "\tGeometry: " << id << ", \"Geometry::g" << id << "\", \"Mesh\" {\n"
        << array("Vertices", vertices) << array("PolygonVertexIndex", polygonVertexIndex)
        << "\t\tGeometryVersion: 124\n"
        << layers;
    out << "\t\tLayer: 0 {\n\t\t\tVersion: 100\n";
    if (layers.find("LayerElementNormal") != std::string::npos)
        out << "\t\t\tLayerElement:  {\n\t\t\t\tType: \"LayerElementNormal\"\n\t\t\t\tTypedIndex: 0\n\t\t\t}\n";
    if (layers.find("LayerElementUV") != std::string::npos)
        out << "\t\t\tLayerElement:  {\n\t\t\t\tType: \"LayerElementUV\"\n\t\t\t\tTypedIndex: 0\n\t\t\t}\n";
    out << "\t\t}\n\t}\n";
    return out.str();
}

// A model node; properties are Properties70 lines such as
// P: "Lcl Translation", "Lcl Translation", "", "A",1,2,3
inline std::string model(long id, const std::string& name, const std::string& type,
                         const std::vector<std::string>& properties = {}) {
    std::ostringstream out;
    out << "\tModel: " << id << ", \"Model::" << name << "\", \"" << type << "\" {\n\t\tVersion: 232\n"
        << "\t\tProperties70:  {\n";
    for (const std::string& property : properties) out << "\t\t\t" << property << "\n";
    out << "\t\t}\n\t}\n";
    return out.str();
}

inline std::string translation(double x, double y, double z) {
    std::ostringstream out;
    out << "P: \"Lcl Translation\", \"Lcl Translation\", \"\", \"A\"," << x << "," << y << "," << z;
    return out.str();
}

// Everything before the objects: the header (Y up, unit scale) and the
// opening of the object list.
inline std::string fileStart(int version = 7400) {
    std::ostringstream out;
    out << "; FBX 7.4.0 project file\nFBXHeaderExtension:  {\n\tFBXHeaderVersion: 1003\n\tFBXVersion: " << version
        << "\n}\nGlobalSettings:  {\n\tVersion: 1000\n\tProperties70:  {\n"
        << "\t\tP: \"UpAxis\", \"int\", \"Integer\", \"\",1\n"
        << "\t\tP: \"UnitScaleFactor\", \"double\", \"Number\", \"\",1\n\t}\n}\n"
        << "Objects:  {\n";
    return out.str();
}

// The whole file. connections: pairs (child, parent), parent 0 = the root.
inline std::string file(const std::string& objects, const std::vector<std::pair<long, long>>& connections,
                        int version = 7400) {
    std::ostringstream out;
    out << fileStart(version) << objects << "}\nConnections:  {\n";
    for (const auto& c : connections) out << "\tC: \"OO\"," << c.first << "," << c.second << "\n";
    out << "}\n";
    return out.str();
}

}  // namespace fbxtext
