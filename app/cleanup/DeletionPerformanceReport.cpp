/*
 * Turns the deletion report into JSON through nlohmann's to_json hooks: the nested folder results
 * and deleted entries convert through the other overloads here, and unfinishedFolders is written
 * only when some folder was left unfinished.
 */
#include "cleanup/DeletionPerformanceReport.h"

#include <nlohmann/json.hpp>

void to_json(nlohmann::json& json, const DeletedFileEntry& entry)
{
    json = {{"path", entry.path}, {"sizeBytes", entry.sizeBytes}};
}

void to_json(nlohmann::json& json, const DeletionFolderResult& result)
{
    json = {{"folder", result.folder}, {"deletedFiles", result.deletedFiles}, {"elapsedSeconds", result.elapsedSeconds}};
}

void to_json(nlohmann::json& json, const DeletionPerformanceReport& report)
{
    json = {{"totalFilesDeleted", report.totalFilesDeleted},
            {"totalSizeDeleted", report.totalSizeDeleted},
            {"totalElapsedSeconds", report.totalElapsedSeconds},
            {"folderResults", report.folderResults}};
    if (!report.unfinishedFolders.empty())
        json["unfinishedFolders"] = report.unfinishedFolders;
}
