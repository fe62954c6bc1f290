/*
 * Cuts program archives into volumes and spreads them over a numbered set of FAT12 disks. Disk 1
 * gets SETUP.EXE first, and then each disk in turn is passed to fill_disk, which asks every
 * unfinished VolumeCutter for one volume sized to a share of the disk's free clusters. The loop
 * stops once every cutter is finished, and disk 1 is always produced. Volume names come from
 * volume_name_on_disk.
 */
#include "disk_layout.h"

#include <memory>

#include "archive/write/volume_cutter.h"

namespace kel::pack {

// The base name is taken up to the first dot, or is the whole name when there is none. Disk 2
// gives volume 1, so MYAPP.ARJ becomes MYAPP.A01, and disk 12 gives MYAPP.A11.
std::string volume_name_on_disk(const std::string& archive_name, int disk) {
  if (disk == 1) return archive_name;
  std::string base = archive_name.substr(0, archive_name.find('.'));
  int volume = (disk - 1) % 100;  // disks above 99 are refused before any name is made
  return base + ".A" + static_cast<char>('0' + volume / 10) + static_cast<char>('0' + volume % 10);
}

namespace {

// Cuts the volume of every unfinished program for one disk that has free
// clusters: each gets its least, and what is left is shared in proportion to
// the bytes each has left; what a program leaves of its share goes to the next.
bool fill_disk(const disk::DiskFormat& f, int number, std::vector<std::unique_ptr<VolumeCutter>>& cutters,
               const std::vector<ProgramArchive>& programs, uint32_t free, uint32_t dos_time, DiskContents& disk,
               std::string& error) {
  // going holds the indexes of the unfinished cutters. least sums the clusters of their smallest
  // volumes, and left sums the bytes they still have to place.
  std::vector<size_t> going;
  uint64_t least = 0, left = 0;
  for (size_t i = 0; i < cutters.size(); ++i) {
    if (cutters[i]->finished()) continue;
    going.push_back(i);
    least += f.clusters_for(cutters[i]->smallest_volume());
    left += cutters[i]->bytes_left();
  }
  if (least > free) {
    error = "disk " + std::to_string(number) + " has room for " + std::to_string(uint64_t{free} * f.cluster_bytes()) +
            " bytes; the volumes of " + std::to_string(going.size()) + " programs need at least " +
            std::to_string(least * f.cluster_bytes());
    return false;
  }
  for (size_t k = 0; k < going.size(); ++k) {
    VolumeCutter& cutter = *cutters[going[k]];
    uint64_t own_least = f.clusters_for(cutter.smallest_volume());
    uint64_t own_left = cutter.bytes_left();
    least -= own_least;
    // Clusters beyond every program's least, shared by what each has left.
    uint64_t spare = free - own_least - least;
    uint64_t share = own_least + (left == 0 ? spare : spare * own_left / left);
    // The last program takes every cluster still free (least is 0 by then). This includes what
    // integer division rounded away and whatever earlier programs left unused: in the example, 30
    // if the first volume filled its 70.
    if (k + 1 == going.size()) share = free - least;
    left -= own_left;
    // next_volume receives a byte budget. An empty result means not even one volume fitted.
    std::vector<uint8_t> volume = cutter.next_volume(share * f.cluster_bytes());
    if (volume.empty()) {
      error = "disk " + std::to_string(number) + ": no room for a volume of " + programs[going[k]].name;
      return false;
    }
    // free is reduced by the clusters the volume actually uses, so unused share flows into the
    // spare of the programs that follow.
    free -= f.clusters_for(volume.size());
    disk.push_back({volume_name_on_disk(programs[going[k]].name, number), std::move(volume), dos_time});
  }
  return true;
}

}  // namespace

bool lay_out_disks(const disk::DiskFormat& f, const disk::DiskFile& setup, const std::vector<ProgramArchive>& programs,
                   uint32_t dos_time, std::vector<DiskContents>& disks, std::string& error) {
  disks.clear();
  // The root folder must hold one entry per program plus one for SETUP.EXE.
  if (disk::root_entries_for(programs.size() + 1) > f.root_entries) {
    error = std::to_string(programs.size()) + " programs and SETUP.EXE: more files than a " + std::string(f.name) +
            " disk's root folder holds";
    return false;
  }
  std::vector<std::unique_ptr<VolumeCutter>> cutters;
  for (const ProgramArchive& p : programs) cutters.push_back(std::make_unique<VolumeCutter>(p, dos_time));
  uint32_t setup_clusters = f.clusters_for(setup.bytes.size());
  if (setup_clusters > f.clusters()) {
    error = "SETUP.EXE has " + std::to_string(setup.bytes.size()) + " bytes; a " + f.name + " disk holds " +
            std::to_string(f.data_bytes());
    return false;
  }
  for (int number = 1;; ++number) {
    bool done = true;
    for (const auto& c : cutters) done = done && c->finished();
    // The check on number keeps disk 1 from being skipped even when there are no programs, so
    // SETUP.EXE is always laid out.
    if (done && number > 1) return true;
    // Disk 100 is never made, so volume names stay within .A01 to .A98.
    if (number > kLastDisk) {
      error = "the programs need more than " + std::to_string(kLastDisk) + " disks of " + f.name +
              " (the installer's disk prompt counts to 99)";
      return false;
    }
    DiskContents disk;
    uint32_t free = f.clusters();
    if (number == 1) {
      disk.push_back(setup);
      free -= setup_clusters;
    }
    if (!fill_disk(f, number, cutters, programs, free, dos_time, disk, error)) return false;
    disks.push_back(std::move(disk));
  }
}

}  // namespace kel::pack
